# Tapeshelf: the two everyday commands are `make run` and `make test`.
BUILD      ?= build
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_ARGS ?=

# Debian packages the build, the tests and the tools need.
DEPS = cmake g++ make qt6-base-dev qt6-charts-dev libqt6opengl6-dev libpugixml-dev libgl-dev xvfb xauth x11-utils libx11-dev \
       desktop-file-utils tidy clang-format clang libclang-rt-14-dev \
       pkgconf libflac-dev python3

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: all deps configure build run test install package bench fuzz test-sanitize clean

all: build

deps:
	@missing=""; for p in $(DEPS); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) apt-get update -qq && \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq --no-install-recommends $$missing; \
	fi

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Debug $(CMAKE_ARGS)

configure: deps $(BUILD)/CMakeCache.txt

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The program folder is the executable's folder: the sample catalog, formats.ini and the
# Formats icons are copied beside it.
run: build
	cp -r examples/. $(BUILD)/bin/
	$(BUILD)/bin/tapeshelf Sample.xml

test: build
	@if grep -rnE 'QMessageBox|QInputDialog|QFileDialog' src/ | grep -v '^src/support/QtDialogs\.'; then \
	  echo "Message boxes and file dialogs belong in src/support/QtDialogs only."; exit 1; fi
	@tools/check_layers.sh src
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# libFuzzer targets with AddressSanitizer and UndefinedBehaviorSanitizer, each run for
# FUZZ_SECONDS on a copy of its committed corpus (findings land in $(BUILD)-fuzz/findings).
FUZZ_SECONDS ?= 60
FUZZ_TARGETS = fuzz_text fuzz_ini fuzz_catalog fuzz_convert fuzz_search
fuzz: deps
	cmake -S . -B $(BUILD)-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	  -DTAPESHELF_FUZZ=ON $(CMAKE_ARGS)
	cmake --build $(BUILD)-fuzz -j $(JOBS) --target $(FUZZ_TARGETS)
	@set -e; mkdir -p $(BUILD)-fuzz/findings; for t in $(FUZZ_TARGETS); do \
	  corpus=$$(sed -n "s/^tapeshelf_fuzz_target($$t \([a-z]*\).*/\1/p" tests/fuzz/CMakeLists.txt); \
	  rm -rf $(BUILD)-fuzz/corpus-$$t && cp -r tests/fuzz/corpus/$$corpus $(BUILD)-fuzz/corpus-$$t; \
	  echo "== $$t ($(FUZZ_SECONDS) s)"; \
	  $(BUILD)-fuzz/bin/$$t -max_total_time=$(FUZZ_SECONDS) -max_len=65536 -timeout=10 \
	    -artifact_prefix=$(BUILD)-fuzz/findings/$$t- $(BUILD)-fuzz/corpus-$$t; \
	done

# The whole test suite built and run with AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize: deps
	cmake -S . -B $(BUILD)-sanitize -DCMAKE_BUILD_TYPE=Debug -DTAPESHELF_SANITIZE=ON $(CMAKE_ARGS)
	cmake --build $(BUILD)-sanitize -j $(JOBS)
	cd $(BUILD)-sanitize && QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 \
	  UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

# A Release build and one run of the benchmark over 10,000, 100,000 and 1,000,000 listings
# (the program too, which it starts on Xvfb). Other sizes or figures:
# `make bench BENCH_ARGS="--sizes 100000 --only open,refresh"`.
BENCH_ARGS ?=
bench: deps
	cmake -S . -B $(BUILD)-release -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF $(CMAKE_ARGS)
	cmake --build $(BUILD)-release -j $(JOBS) --target tapeshelf_bench
	QT_QPA_PLATFORM=offscreen $(BUILD)-release/bin/tapeshelf_bench $(BENCH_ARGS)

# Installs into PREFIX (default /usr/local): `make install PREFIX=/opt/tapeshelf`.
PREFIX ?= /usr/local
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# The Debian package, in $(BUILD)-package.
package: deps
	cmake -S . -B $(BUILD)-package -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF $(CMAKE_ARGS)
	cmake --build $(BUILD)-package -j $(JOBS)
	cd $(BUILD)-package && cpack -G DEB
	@ls $(BUILD)-package/*.deb

clean:
	rm -rf $(BUILD) $(BUILD)-package $(BUILD)-release $(BUILD)-fuzz $(BUILD)-sanitize
