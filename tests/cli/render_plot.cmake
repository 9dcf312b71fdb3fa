# Runs PROGRAM with ARGS and --plot=OUTPUT.svg, renders the SVG with
# RSVG_CONVERT to OUTPUT.png, and checks that the PNG has the plot's size
# and far more in it than a blank picture of that size.
if(NOT RSVG_CONVERT OR NOT EXISTS "${RSVG_CONVERT}")
  message("SKIPPED: rsvg-convert is not installed")
  return()
endif()
get_filename_component(dir "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${dir}")
file(REMOVE "${OUTPUT}.svg" "${OUTPUT}.png")

execute_process(COMMAND "${PROGRAM}" ${ARGS} "--plot=${OUTPUT}.svg"
  OUTPUT_QUIET ERROR_VARIABLE stderr RESULT_VARIABLE code)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "exit code ${code}: ${stderr}")
endif()

# A blank picture of the same size, for comparison.
file(READ "${OUTPUT}.svg" svg LIMIT 1000)
string(REGEX MATCH "<svg [^>]*width=\"([0-9]+)\" height=\"([0-9]+)\"" size "${svg}")
if(NOT size)
  message(FATAL_ERROR "no whole-number width and height on the <svg> element")
endif()
set(expected_width ${CMAKE_MATCH_1})
set(expected_height ${CMAKE_MATCH_2})
set(blank "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"${expected_width}\" height=\"${expected_height}\"><rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/></svg>")
file(WRITE "${OUTPUT}-blank.svg" "${blank}")

foreach(picture "${OUTPUT}" "${OUTPUT}-blank")
  execute_process(COMMAND "${RSVG_CONVERT}" --format=png --output "${picture}.png" "${picture}.svg"
    ERROR_VARIABLE stderr RESULT_VARIABLE code)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "rsvg-convert failed on ${picture}.svg: ${stderr}")
  endif()
endforeach()

# PNG signature, then the IHDR chunk with width and height (big-endian).
file(READ "${OUTPUT}.png" header LIMIT 24 HEX)
if(NOT header MATCHES "^89504e470d0a1a0a0000000d49484452")
  message(FATAL_ERROR "${OUTPUT}.png is not a PNG")
endif()
string(SUBSTRING "${header}" 32 8 width_hex)
string(SUBSTRING "${header}" 40 8 height_hex)
math(EXPR width "0x${width_hex}")
math(EXPR height "0x${height_hex}")
if(NOT width EQUAL expected_width OR NOT height EQUAL expected_height)
  message(FATAL_ERROR "picture is ${width}x${height}, expected ${expected_width}x${expected_height}")
endif()

file(SIZE "${OUTPUT}.png" drawn)
file(SIZE "${OUTPUT}-blank.png" empty)
math(EXPR needed "${empty} * 10")
if(drawn LESS needed)
  message(FATAL_ERROR "the picture looks empty: ${drawn} bytes against ${empty} for a blank one")
endif()
message("rendered ${width}x${height}, ${drawn} bytes (blank: ${empty})")
