# Helpers shared by the src, tests and bench folders. Sources are globbed so that
# a new unit needs no edit of a CMakeLists.txt.

# The layers, in build order, and what each may use besides itself. The posting core
# (engine, settlement) is plain C++: it never sees rendering or reporting, which stand
# on the engine beside it; the job wires the two together.
set(SIRKO_LAYERS core db services engine settlement saft rendering reporting job)
set(SIRKO_USES_core)
set(SIRKO_USES_db core)
set(SIRKO_USES_services core db)
set(SIRKO_USES_engine core db services)
set(SIRKO_USES_settlement core db services engine)
# The cash-register file reads the store beside the posting core, without Qt.
set(SIRKO_USES_saft core db services engine)
set(SIRKO_USES_rendering core db services engine)
set(SIRKO_USES_reporting core db services engine rendering)
set(SIRKO_USES_job core db services engine settlement saft rendering reporting)

# The include root of a layer: a folder in the build tree holding links to the layer's
# own source folder and those of the layers it may use, and nothing else. A library
# exports only its own root, so an include of a layer it may not use
# ("rendering/..." from the engine) does not compile.
function(sirko_layer_include_root name out_var)
  list(FIND SIRKO_LAYERS ${name} position)
  if(position LESS 0)
    message(FATAL_ERROR "sirko_library: '${name}' is not one of the layers ${SIRKO_LAYERS}")
  endif()
  set(root ${CMAKE_BINARY_DIR}/include/${name})
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root})
  foreach(layer ${SIRKO_USES_${name}} ${name})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${layer} ${root}/${layer} SYMBOLIC)
  endforeach()
  set(${out_var} ${root} PARENT_SCOPE)
endfunction()

# The third-party libraries each layer may link besides the layers it uses; a library
# reaches the layers above through them, so Qt stays out of the posting core.
# They are private to the layer (its users link them, but do not see their headers),
# except those its own headers include, listed in SIRKO_PUBLIC_LINKS_<layer>.
set(SIRKO_LINKS_core fmt::fmt spdlog::spdlog pugixml::pugixml)
set(SIRKO_LINKS_db SQLite::SQLite3 PkgConfig::ODBC PkgConfig::ODBCINST spdlog::spdlog)
set(SIRKO_LINKS_services PkgConfig::LIBZIP spdlog::spdlog)
set(SIRKO_LINKS_engine)
set(SIRKO_LINKS_settlement fmt::fmt pugixml::pugixml)
set(SIRKO_LINKS_saft)
set(SIRKO_LINKS_rendering Qt6::Widgets Qt6::PrintSupport PkgConfig::XLSXWRITER PkgConfig::XCB
  nlohmann_json::nlohmann_json spdlog::spdlog)
set(SIRKO_PUBLIC_LINKS_rendering Qt6::Widgets Qt6::PrintSupport)
set(SIRKO_LINKS_reporting nlohmann_json::nlohmann_json)
set(SIRKO_LINKS_job spdlog::spdlog)

# The links of a layer must agree with its declaration: the layers it reaches through
# its DEPS (and theirs) are exactly those it may use, and every other library it links
# is one it declares. Kept per layer in a global property for the layers above.
function(sirko_check_layer_links name deps)
  set(reached)
  foreach(dep ${deps})
    if(dep MATCHES "^sirko_(.+)$")
      set(layer ${CMAKE_MATCH_1})
      get_property(below GLOBAL PROPERTY SIRKO_REACHES_${layer})
      list(APPEND reached ${layer} ${below})
    elseif(NOT dep IN_LIST SIRKO_LINKS_${name})
      message(FATAL_ERROR "sirko_library: '${name}' links '${dep}', which SIRKO_LINKS_${name} "
                          "does not declare")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES reached)
  set(declared ${SIRKO_USES_${name}})
  list(SORT reached)
  list(SORT declared)
  if(NOT "${reached}" STREQUAL "${declared}")
    message(FATAL_ERROR "sirko_library: '${name}' reaches the layers '${reached}' through its "
                        "DEPS, but SIRKO_USES_${name} declares '${declared}'")
  endif()
  set_property(GLOBAL PROPERTY SIRKO_REACHES_${name} ${reached})
endfunction()

# sirko_library(<name> [DEPS <targets...>]) builds src/<name> as library sirko_<name>.
function(sirko_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  sirko_layer_include_root(${name} include_root)
  sirko_check_layer_links(${name} "${ARG_DEPS}")
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    # A layer whose first units have not landed yet: headers only.
    add_library(sirko_${name} INTERFACE)
    target_include_directories(sirko_${name} INTERFACE ${include_root})
    target_link_libraries(sirko_${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(sirko_${name} STATIC ${sources})
  if(ZURIDIRAD_UNITY)
    set_target_properties(sirko_${name} PROPERTIES UNITY_BUILD ON)
  endif()
  target_include_directories(sirko_${name} PUBLIC ${include_root})
  foreach(dep ${ARG_DEPS})
    if(dep MATCHES "^sirko_" OR dep IN_LIST SIRKO_PUBLIC_LINKS_${name})
      target_link_libraries(sirko_${name} PUBLIC ${dep})
    else()
      target_link_libraries(sirko_${name} PRIVATE ${dep})
    endif()
  endforeach()
endfunction()

# sirko_tests(<folder> LABEL <label> DEPS <targets...>) makes one gtest executable of
# tests/<folder>/test_*.cpp; each test case becomes a ctest test with the label. Helpers
# beside the tests are libraries of their own, compiled once for every executable.
function(sirko_tests folder)
  cmake_parse_arguments(ARG "" "LABEL;TIMEOUT" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/test_*.cpp)
  if(NOT sources)
    return()
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  set(target test_${folder})
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${target} PRIVATE
    SIRKO_SOURCE_DIR="${CMAKE_SOURCE_DIR}" SIRKO_BINARY_DIR="${CMAKE_BINARY_DIR}")
  # Test rows are written with designated initialisers that name only what a test
  # cares about; the rest take their declared defaults on purpose.
  target_compile_options(${target} PRIVATE -Wno-missing-field-initializers)
  if(ZURIDIRAD_PCH)
    # The test framework's headers are the largest part of every test source.
    target_precompile_headers(${target} PRIVATE <gtest/gtest.h> <gmock/gmock.h> <string>
      <vector> <filesystem>)
  endif()
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS ${ARG_LABEL} TIMEOUT ${ARG_TIMEOUT}
    DISCOVERY_TIMEOUT 60)
endfunction()
