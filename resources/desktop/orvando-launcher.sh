#!/bin/sh
# The installed editor and batch editor: PREFIX/bin/orvando and PREFIX/bin/orvando-cli are
# both this script, and each starts the program of its own name in the program folder. That
# folder is not the place for settings and working files: they go to the user's data folder
# unless ORVANDO_HOME (or --home) says otherwise.
self=$(readlink -f "$0")
: "${ORVANDO_HOME:=${XDG_DATA_HOME:-$HOME/.local/share}/orvando}"
export ORVANDO_HOME
exec "${self%/*}/../lib/orvando/${self##*/}" "$@"
