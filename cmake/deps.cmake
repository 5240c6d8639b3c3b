# Every library the build uses, found once. scripts/setup installs them.

find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(fmt REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(date REQUIRED)
# ICU's common library: Unicode character properties.
find_package(ICU REQUIRED COMPONENTS uc)
# PNG decoding of the images the program carries (the tray icons).
find_package(PNG REQUIRED)
pkg_check_modules(UUID REQUIRED IMPORTED_TARGET uuid)
# RE2: regular expressions matched in linear time, for text that comes from outside.
pkg_check_modules(RE2 REQUIRED IMPORTED_TARGET re2)
# cmark-gfm: a second CommonMark parser, for the plain text of Markdown (and, in the Markdown scanner's tests, to
# compare against). Its extensions library ships no pkg-config file.
pkg_check_modules(CMARK_GFM REQUIRED IMPORTED_TARGET libcmark-gfm)
find_library(CMARK_GFM_EXTENSIONS_LIBRARY NAMES cmark-gfm-extensions REQUIRED)
add_library(quillet_cmark_gfm INTERFACE)
target_link_libraries(quillet_cmark_gfm INTERFACE ${CMARK_GFM_EXTENSIONS_LIBRARY} PkgConfig::CMARK_GFM)

if(QUILLET_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(QUILLET_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()

# sqlite-vec's loadable extension, unpacked by scripts/setup.
set(QUILLET_VEC0_PATH "${QUILLET_THIRD_PARTY}/lib/vec0.so")
