# Tapeshelf: the two everyday commands are `make run` and `make test`.
BUILD      ?= build
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_ARGS ?=

SHELL := /bin/bash

# Debian packages, by what needs them: each target installs only the lists it needs (`make deps`
# installs them all). A package goes on a line of its own in the list of what needs it.
BUILD_DEPS += cmake g++ make
BUILD_DEPS += qt6-base-dev
BUILD_DEPS += qt6-charts-dev libqt6opengl6-dev
BUILD_DEPS += libpugixml-dev
BUILD_DEPS += libgl-dev
BUILD_DEPS += pkgconf libflac-dev
# What the program needs on the desktop beyond its build (the X11 platform plugin).
RUN_DEPS   += qt6-qpa-plugins
# The tests: an X server and its tools for the smoke tests, the page and entry checkers.
TEST_DEPS  += xvfb xauth x11-utils libx11-dev
TEST_DEPS  += desktop-file-utils
TEST_DEPS  += tidy
TEST_DEPS  += python3
# Fuzzing and the sanitizer builds.
FUZZ_DEPS  += clang libclang-rt-14-dev
# `make format`.
FORMAT_DEPS += clang-format
# The benchmark starts the program on an X server of its own.
BENCH_DEPS += xvfb xauth libx11-dev

SUDO    ?= $(shell [ "$$(id -u)" = 0 ] || echo sudo)
APT_GET ?= apt-get
# How a package is found installed; `make deps-run DPKG_QUERY=false APT_GET=echo` shows what a
# fresh machine would install for `make run`.
DPKG_QUERY ?= dpkg-query

.PHONY: all deps deps-build deps-run deps-test deps-fuzz deps-format configure build run seed \
        test install package bench fuzz test-sanitize format clean

all: build

# $(call install_missing,PACKAGES): installs those of PACKAGES that are not installed yet.
define install_missing
	@missing=""; for p in $(1); do \
	  [ "$$($(DPKG_QUERY) -W -f='$${Status}' $$p 2>/dev/null)" = "install ok installed" ] || \
	    missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) $(APT_GET) update -qq && \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) $(APT_GET) install -y -qq --no-install-recommends $$missing; \
	fi
endef

deps-build:
	$(call install_missing,$(BUILD_DEPS))
deps-run:
	$(call install_missing,$(BUILD_DEPS) $(RUN_DEPS))
deps-test:
	$(call install_missing,$(BUILD_DEPS) $(TEST_DEPS))
deps-fuzz:
	$(call install_missing,$(BUILD_DEPS) $(FUZZ_DEPS))
deps-format:
	$(call install_missing,$(FORMAT_DEPS))
deps:
	$(call install_missing,$(BUILD_DEPS) $(RUN_DEPS) $(TEST_DEPS) $(FUZZ_DEPS) $(FORMAT_DEPS) \
	  $(BENCH_DEPS))

# $(call quietly,LOG,COMMAND): runs COMMAND with its output in LOG; shows the log when it fails.
define quietly
	@mkdir -p $(dir $(1)); if ! $(2) >$(1) 2>&1; then cat $(1); exit 1; fi
endef

# $(call quiet_build,FOLDER,TARGETS): builds without the progress lines; what the compiler and
# the linker say (warnings, errors) is shown in full.
BUILD_NOISE = ^\[ *[0-9]+%\] |^Consolidate compiler generated dependencies|
BUILD_NOISE := $(BUILD_NOISE)^g?make\[[0-9]+\]: (Entering|Leaving) directory
define quiet_build
	@set -o pipefail; cmake --build $(1) -j $(JOBS) $(if $(2),--target $(2)) 2>&1 | \
	  grep --line-buffered -vE "$(BUILD_NOISE)" \
	  || [ $${PIPESTATUS[0]} = 0 ]
endef

# Configured again at every build (it takes a moment), so that what a newly installed package
# brings (the X11 headers of the tests) is found.
configure: deps-build
	@[ -f $(BUILD)/CMakeCache.txt ] || echo "Configuring $(BUILD)/; the first build takes a few minutes."
	$(call quietly,$(BUILD)/configure.log,cmake -S . -B $(BUILD) \
	  $(if $(wildcard $(BUILD)/CMakeCache.txt),,-DCMAKE_BUILD_TYPE=Debug) $(CMAKE_ARGS))

build: configure
	$(call quiet_build,$(BUILD))

# The program folder is the executable's folder: the sample catalog, formats.ini and the
# Formats icons are put beside it when they are not there yet. What is there already (the
# catalog a user edited, the answers kept in formats.ini) is never overwritten.
PROGRAM_FOLDER = $(abspath $(BUILD))/bin
seed:
	@cd examples && find . -type f | while read -r file; do \
	  target="$(PROGRAM_FOLDER)/$${file#./}"; \
	  [ -e "$$target" ] || { mkdir -p "$$(dirname "$$target")" && cp "$$file" "$$target"; } || exit 1; \
	done

run: deps-run configure seed
	$(call quiet_build,$(BUILD),tapeshelf)
	$(BUILD)/bin/tapeshelf Sample.xml

test: deps-test build
	@if grep -rnE 'QMessageBox|QInputDialog|QFileDialog' src/ | grep -v '^src/support/QtDialogs\.'; then \
	  echo "Message boxes and file dialogs belong in src/support/QtDialogs only."; exit 1; fi
	@tools/check_layers.sh src
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# libFuzzer targets with AddressSanitizer and UndefinedBehaviorSanitizer, each run for
# FUZZ_SECONDS on a copy of its committed corpus (findings land in $(BUILD)-fuzz/findings).
# Every target runs its whole time, going on after a finding (each input in a process of its
# own), and the findings of all of them are listed at the end; any finding fails the run.
FUZZ_SECONDS ?= 60
FUZZ_TARGETS = fuzz_text fuzz_ini fuzz_catalog fuzz_convert fuzz_search
fuzz: deps-fuzz
	$(call quietly,$(BUILD)-fuzz/configure.log,cmake -S . -B $(BUILD)-fuzz \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DTAPESHELF_FUZZ=ON $(CMAKE_ARGS))
	$(call quiet_build,$(BUILD)-fuzz,$(FUZZ_TARGETS))
	@rm -rf $(BUILD)-fuzz/findings; mkdir -p $(BUILD)-fuzz/findings; failed=""; \
	for t in $(FUZZ_TARGETS); do \
	  corpus=$$(sed -n "s/^tapeshelf_fuzz_target($$t \([a-z]*\).*/\1/p" tests/fuzz/CMakeLists.txt); \
	  rm -rf $(BUILD)-fuzz/corpus-$$t && cp -r tests/fuzz/corpus/$$corpus $(BUILD)-fuzz/corpus-$$t; \
	  echo "== $$t ($(FUZZ_SECONDS) s, log in $(BUILD)-fuzz/$$t.log)"; \
	  $(BUILD)-fuzz/bin/$$t -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
	    -max_total_time=$(FUZZ_SECONDS) -max_len=65536 -timeout=10 \
	    -artifact_prefix=$(BUILD)-fuzz/findings/$$t- $(BUILD)-fuzz/corpus-$$t \
	    > $(BUILD)-fuzz/$$t.log 2>&1; status=$$?; \
	  grep -E '^#[0-9]+: .*exec/s' $(BUILD)-fuzz/$$t.log | tail -n 1; \
	  if ls $(BUILD)-fuzz/findings/$$t-* > /dev/null 2>&1; then failed="$$failed $$t"; \
	  elif [ $$status -ne 0 ]; then failed="$$failed $$t"; echo "$$t ended with status $$status"; fi; \
	done; \
	if [ -n "$$failed" ]; then \
	  echo "Findings in:$$failed"; ls -1 $(BUILD)-fuzz/findings; exit 1; fi; \
	echo "No findings in $(FUZZ_TARGETS)."

# The whole test suite built and run with AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize:
	$(call install_missing,$(BUILD_DEPS) $(TEST_DEPS) $(FUZZ_DEPS))
	$(call quietly,$(BUILD)-sanitize/configure.log,cmake -S . -B $(BUILD)-sanitize \
	  -DCMAKE_BUILD_TYPE=Debug -DTAPESHELF_SANITIZE=ON $(CMAKE_ARGS))
	$(call quiet_build,$(BUILD)-sanitize)
	cd $(BUILD)-sanitize && QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 \
	  UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

# A Release build and one run of the benchmark over 10,000, 100,000 and 1,000,000 listings
# (the program too, which it starts on Xvfb). Other sizes or figures:
# `make bench BENCH_ARGS="--sizes 100000 --only open,refresh"`.
BENCH_ARGS ?=
bench:
	$(call install_missing,$(BUILD_DEPS) $(BENCH_DEPS))
	$(call quietly,$(BUILD)-release/configure.log,cmake -S . -B $(BUILD)-release \
	  -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF $(CMAKE_ARGS))
	$(call quiet_build,$(BUILD)-release,tapeshelf_bench)
	QT_QPA_PLATFORM=offscreen $(BUILD)-release/bin/tapeshelf_bench $(BENCH_ARGS)

# Installs into PREFIX (default /usr/local): `make install PREFIX=/opt/tapeshelf`.
PREFIX ?= /usr/local
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# The Debian package, in $(BUILD)-package.
package: deps-build
	$(call quietly,$(BUILD)-package/configure.log,cmake -S . -B $(BUILD)-package \
	  -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF $(CMAKE_ARGS))
	$(call quiet_build,$(BUILD)-package)
	cd $(BUILD)-package && cpack -G DEB
	@ls $(BUILD)-package/*.deb

# Formats every C++ file of the project with its .clang-format.
format: deps-format
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(BUILD)-package $(BUILD)-release $(BUILD)-fuzz $(BUILD)-sanitize
