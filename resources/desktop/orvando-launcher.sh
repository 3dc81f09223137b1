#!/bin/sh
# The installed editor. Its program folder is not the place for settings and working files:
# they go to the user's data folder unless ORVANDO_HOME (or --home) says otherwise.
here=$(dirname "$(readlink -f "$0")")
: "${ORVANDO_HOME:=${XDG_DATA_HOME:-$HOME/.local/share}/orvando}"
export ORVANDO_HOME
exec "$here/../lib/orvando/orvando" "$@"
