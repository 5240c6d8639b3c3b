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

if(QUILLET_BUILD_TESTS)
  find_package(GTest REQUIRED)
  # A second CommonMark parser that the Markdown scanner's tests compare against.
  pkg_check_modules(CMARK_GFM REQUIRED IMPORTED_TARGET libcmark-gfm)
endif()
if(QUILLET_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()

# sqlite-vec's loadable extension, unpacked by scripts/setup.
set(QUILLET_VEC0_PATH "${QUILLET_THIRD_PARTY}/lib/vec0.so")
