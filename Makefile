# The two commands a newcomer needs:
#   make run    build everything and start the counter station on the demo shop
#   make test   build with warnings as errors, start the private PostgreSQL and
#               CUPS servers, run every test, stop the servers
# Both install the Debian packages the project needs when they are missing.

BUILD      ?= build
BUILD_TYPE ?= RelWithDebInfo
SANITIZE   ?= OFF
JOBS       ?= $(shell nproc)
# The package (`make package`) wants Debian's layout, which the /usr prefix
# gives: multiarch library folder, no run paths. For an installation of its
# own elsewhere, configure with PREFIX=DIR: the programs then carry a run
# path to DIR's libraries.
PREFIX     ?= /usr
RUNDIR     := $(abspath $(BUILD))/run
DEMO       := $(abspath .run/demo)

.PHONY: run test build deps configure bench bench-docs fuzz package clean corpus

deps:
	@scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
	    -DCMAKE_INSTALL_PREFIX=$(PREFIX) \
	    -DSHOP_WERROR=ON -DSHOP_SANITIZE=$(SANITIZE) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@scripts/run-station.sh $(abspath $(BUILD)) $(DEMO)

test: build
	@scripts/run-tests.sh $(abspath $(BUILD)) $(RUNDIR)

# make bench [SIZE=1000000]: figures into $(BUILD)/run/bench only;
# make bench-docs copies the latest ones into docs/performance.md.
SIZE       ?= 200000
bench: build
	@BENCH_ORDERS=$(SIZE) scripts/run-bench.sh $(abspath $(BUILD)) $(RUNDIR)

bench-docs:
	@scripts/run-bench.sh --docs $(abspath $(BUILD)) $(RUNDIR)

# The Debian package, into $(BUILD)/packages.
package: build
	@cmake --build $(BUILD) --target package-extras
	@cd $(BUILD) && cpack -G DEB

# The printer list on every driver file of its corpus (a quarter of an hour).
corpus: build
	@controls/printerlist/corpus/run-corpus.sh $(abspath $(BUILD))

fuzz: deps
	@scripts/run-fuzz.sh $(abspath $(BUILD))-fuzz

clean:
	rm -rf $(BUILD) $(BUILD)-fuzz .run
