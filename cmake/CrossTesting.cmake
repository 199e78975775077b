# Testing a cross build: googletest made from Debian's sources (the googletest package) by
# the cross compiler, and every test program run under Wine, in the tests' own prefix in
# the build folder, through wine-env (WineEnv.sh.in).
set(INKCAST_GTEST_SOURCE /usr/src/googletest CACHE PATH "googletest's sources, built for the target")
if(NOT EXISTS "${INKCAST_GTEST_SOURCE}/CMakeLists.txt")
  message(FATAL_ERROR "No googletest sources at \"${INKCAST_GTEST_SOURCE}\": install Debian's googletest "
                      "(scripts/windows does) or set INKCAST_GTEST_SOURCE.")
endif()
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${INKCAST_GTEST_SOURCE} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# googletest is not ours to warn about.
target_compile_options(gtest PRIVATE -w)
target_compile_options(gtest_main PRIVATE -w)

if(WIN32)
  find_program(INKCAST_WINE wine REQUIRED)
  find_program(INKCAST_WINESERVER wineserver REQUIRED)
  set(INKCAST_WINE_PREFIX ${PROJECT_BINARY_DIR}/wine-prefix)
  set(INKCAST_WINE_PREFIX_SCRIPT ${PROJECT_SOURCE_DIR}/cmake/WinePrefix.sh)
  set(INKCAST_WINE_ENV ${PROJECT_BINARY_DIR}/wine-env)
  # The tests' virtual display (tests/xvfb.sh keeps its number in this file while it runs).
  set(INKCAST_XVFB_DISPLAY_FILE ${PROJECT_BINARY_DIR}/tests/xvfb/display)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/WineEnv.sh.in ${INKCAST_WINE_ENV} @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${INKCAST_WINE_ENV} ${INKCAST_WINE})
  # The test programs are listed when the tests run, not when they are built, so that a
  # build needs no Wine.
  set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
endif()
