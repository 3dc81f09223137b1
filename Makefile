# The two commands of the README: `make run` and `make test`.
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60
CMAKE_FLAGS ?=

PACKAGES := cmake ninja-build g++ clang clang-tidy pkg-config libgtest-dev libbenchmark-dev sox time \
  libmpg123-dev libmp3lame-dev lame mpg123 libsndfile1-dev \
  qt6-base-dev qt6-base-dev-tools libgl-dev xvfb xauth fonts-ipafont-gothic \
  portaudio19-dev libasound2-dev pulseaudio pulseaudio-utils libasound2-plugins alsa-utils \
  appstream desktop-file-utils groff-base mandoc

.PHONY: all deps build test test-release test-tidy test-asan test-tsan test-fuzz run screenshots install bench clean

all: build

deps:
	@tools/ensure-packages $(PACKAGES)

build: deps
	cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)
	cmake --build build -j $(JOBS)

# Every test: the release build, clang-tidy on the engine, the unit tests under
# AddressSanitizer and UndefinedBehaviorSanitizer, the threaded tests under ThreadSanitizer,
# and every fuzz target for FUZZ_SECONDS seconds.
test: test-release test-tidy test-asan test-tsan test-fuzz
	@echo "make test: all stages passed"

# The tests that play through a private sound server run after the others, one at a time:
# they measure time at the sound server's monitor, which a machine busy with every other test
# would starve.
test-release: build
	ctest --test-dir build -LE audio --output-on-failure -j $(JOBS)
	ctest --test-dir build -L audio --output-on-failure

test-tidy: build
	tools/run-tidy build $(JOBS)

# The sanitizer builds keep line tables and light optimisation: quicker to compile than
# -O2 -g, with stack traces that still name the lines.
SANITIZER_FLAGS := -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO='-O1 -g1 -DNDEBUG' -DCMAKE_CXX_FLAGS_RELWITHDEBINFO='-O1 -g1 -DNDEBUG'

test-asan: deps
	cmake -S . -B build-asan -G Ninja $(SANITIZER_FLAGS) -DORVANDO_SANITIZE=address,undefined
	cmake --build build-asan -j $(JOBS) --target sanitized_tests
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir build-asan -L 'unit|threaded' --output-on-failure -j $(JOBS)

test-tsan: deps
	cmake -S . -B build-tsan -G Ninja $(SANITIZER_FLAGS) -DORVANDO_SANITIZE=thread
	cmake --build build-tsan -j $(JOBS) --target threaded_tests
	TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
	  ctest --test-dir build-tsan -L threaded --output-on-failure -j $(JOBS)

test-fuzz: deps
	cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DORVANDO_FUZZ=ON
	cmake --build build-fuzz -j $(JOBS) --target fuzzers
	tools/run-fuzzers build-fuzz $(FUZZ_SECONDS) $(JOBS)

# The editor on the demo wave the build made. Without a display it runs under Xvfb, leaves a
# picture of its window in build/screenshot.png and ends.
HEADLESS := xvfb-run -a -s '-screen 0 1280x800x24' build/bin/orvando
run: build
	@if [ -n "$$DISPLAY" ]; then \
	  build/bin/orvando build/demo.wav; \
	else \
	  $(HEADLESS) --screenshot build/screenshot.png build/demo.wav && \
	  echo "make run: no display, so the window is in build/screenshot.png"; \
	fi

# The screenshot the metainfo shows, taken as `make run` takes it without a display, with
# settings of its own so that it shows the editor as a new user first sees it, and a runtime
# folder of its own so that an editor already running does not take the file instead.
screenshots: build
	home=$$(mktemp -d) && mkdir -m 700 "$$home/run" && \
	  XDG_RUNTIME_DIR="$$home/run" $(HEADLESS) --home "$$home" \
	    --screenshot resources/desktop/screenshots/main-window.png build/demo.wav; \
	  status=$$?; rm -rf "$$home"; exit $$status

# The program folder in PREFIX/lib/orvando, the launchers PREFIX/bin/orvando and
# PREFIX/bin/orvando-cli, and under PREFIX/share the desktop file, the metainfo, the icon and
# the manual pages.
PREFIX ?= /usr/local
install: build
	cmake --install build --prefix "$(PREFIX)"

bench: build
	bench/compare $(BENCH_ARGS)
	QT_QPA_PLATFORM=offscreen build/bench/bench_view
	build/bench/bench_effect_dialog
	build/bench/bench_option_sheet
	build/bench/bench_play_bar
	bench/play_compare $(filter-out --memory,$(BENCH_ARGS))
	bench/record_compare

clean:
	rm -rf build build-asan build-tsan build-fuzz
