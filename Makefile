# Zelvora: `make run` starts the program, `make test` builds everything and runs
# every test. Both install what the machine lacks first (`make deps`, apt).

.PHONY: all deps build test run clean

all: build

deps:
	@tools/install-deps.sh

build: deps
	cmake --preset windows >/dev/null
	cmake --build --preset windows --target Zelvora

test: deps
	@tools/test-all.sh

run: build
	@tools/run.sh

clean:
	rm -rf build
