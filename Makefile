# Tapeshelf: the two everyday commands are `make run` and `make test`.
BUILD      ?= build
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_ARGS ?=

# Debian packages the build, the tests and the tools need.
DEPS = cmake g++ make qt6-base-dev libpugixml-dev libgl-dev xvfb xauth x11-utils \
       desktop-file-utils tidy clang-format

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: all deps configure build run test install package bench clean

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
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# A Release build and one run of the benchmark over 1,000, 10,000 and 100,000 listings.
bench: deps
	cmake -S . -B $(BUILD)-release -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF $(CMAKE_ARGS)
	cmake --build $(BUILD)-release -j $(JOBS) --target tapeshelf_bench
	QT_QPA_PLATFORM=offscreen $(BUILD)-release/bin/tapeshelf_bench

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
	rm -rf $(BUILD) $(BUILD)-package $(BUILD)-release
