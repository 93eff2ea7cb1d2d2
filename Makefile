# The two set-up commands of the README: `make run` and `make test`.
BUILD ?= build
CMAKE_FLAGS ?=
export CCACHE_SLOPPINESS := pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_DIR ?= $(HOME)/.cache/ccache
# Build folders side by side share the cache.
export CCACHE_BASEDIR ?= $(CURDIR)
# Debug information names the build folder; leaving it out of the cache key
# lets clones and worktrees of the tree share one cache.
export CCACHE_NOHASHDIR ?= 1

.PHONY: all deps configure build run test test-sanitize fuzz bench clean install package

all: build

deps:
	@scripts/install-deps

$(BUILD)/build.ninja: CMakeLists.txt | deps
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD)

# The local VAN operator answers every fund-transfer and CMS request send while
# the program runs, and delivers a day's collection and notes statements to
# the institutions registered for them. When the evidence configuration (conf/wyznet.conf) points
# at an evidence server on this machine, the local one runs beside it, trusted
# through conf/evidence-ca.pem; otherwise evidence goes to the embedded store.
STAGE = $(BUILD)/Orvan
run: build
	@$(STAGE)/vanoperator --statements --watch 2 & op=$$!; ev=; \
	port=$$(sed -n 's#^url=https://\(127\.0\.0\.1\|localhost\):\([0-9]*\)/.*#\2#p' $(STAGE)/conf/wyznet.conf 2>/dev/null); \
	if [ -n "$$port" ]; then \
	  mkdir -p $(STAGE)/EvidenceServer; \
	  $(STAGE)/evidenceserver --port $$port --folder $(STAGE)/EvidenceServer --keys $(STAGE)/conf/org.conf \
	    --cert $(STAGE)/conf/evidence-ca.pem --key $(STAGE)/EvidenceServer/server.key & ev=$$!; \
	fi; \
	$(STAGE)/Orvan; rc=$$?; kill $$op $$ev 2>/dev/null; exit $$rc

# Installs under PREFIX (DESTDIR is honoured as well).
PREFIX ?= /usr/local
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# A .deb of prefix /usr in $(BUILD)/.
package: build
	cd $(BUILD) && cpack -G DEB

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2

# The whole suite under AddressSanitizer and UndefinedBehaviorSanitizer; the
# first report stops the test that made it. The upgrade's end-to-end run of
# the real program on its own X server stays with the plain suite: under the
# sanitizers it has been seen to miss the restarted program's window.
# It is a clang build that also holds the fuzz targets, so `make fuzz` after
# it compiles nothing again.
SANITIZE_BUILD ?= build-sanitize
SANITIZE_CONFIGURE = CC=clang CXX=clang++ cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DORVAN_SANITIZE=ON -DORVAN_FUZZ=ON $(CMAKE_FLAGS)
test-sanitize: deps
	@[ -f $(SANITIZE_BUILD)/build.ninja ] || $(SANITIZE_CONFIGURE)
	cmake --build $(SANITIZE_BUILD)
	cd $(SANITIZE_BUILD) && QT_QPA_PLATFORM=offscreen \
	  ASAN_OPTIONS=halt_on_error=1:detect_leaks=0:abort_on_error=1 \
	  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  ctest --output-on-failure -j2 -LE kill -E '^UpgradeEndToEnd\.'

# Each fuzz target for FUZZ_SECONDS (default 60) from its seed corpus.
FUZZ_SECONDS ?= 60
fuzz: deps
	@[ -f $(SANITIZE_BUILD)/build.ninja ] || $(SANITIZE_CONFIGURE)
	cmake --build $(SANITIZE_BUILD) --target fuzzers
	scripts/run-fuzzers $(SANITIZE_BUILD) $(FUZZ_SECONDS)

bench: build
	@for b in $(BUILD)/bench/bench_*; do [ -x "$$b" ] && "$$b"; done

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD)
