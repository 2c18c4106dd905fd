# Sourced by the build scripts: the job count and the configure step they share.
# The job count comes from CMAKE_BUILD_PARALLEL_LEVEL (and CTEST_PARALLEL_LEVEL for the tests), as
# cmake --build and ctest read them; both default to every core.
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$CMAKE_BUILD_PARALLEL_LEVEL}

# configure FOLDER OPTION...: every option that matters is given, so whatever configured the folder
# before, its cache cannot carry one over; a new folder gets Ninja, an existing one keeps its generator.
configure() {
  local dir=$1
  shift
  if [ -f "$dir/CMakeCache.txt" ]; then
    cmake -S . -B "$dir" "$@"
  else
    cmake -S . -B "$dir" -G Ninja "$@"
  fi
}
