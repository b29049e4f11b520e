# The HTML form's fixed page: page.html with its style and script put inside
# it, and the content security policy allowing exactly those two by their
# SHA-256 hashes, so nothing else on the page can run or load. Written as a
# C++ source holding the text before and after the page's data.

# Base64 of the bytes a hex string spells.
function(tembrel_hex_to_base64 hex out)
  set(alphabet "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/")
  string(LENGTH "${hex}" length)
  set(result "")
  set(at 0)
  while(at LESS length)
    math(EXPR left "${length} - ${at}")
    if(left GREATER_EQUAL 6)
      string(SUBSTRING "${hex}" ${at} 6 group)
      set(chars 4)
    elseif(left EQUAL 4)
      string(SUBSTRING "${hex}" ${at} 4 group)
      string(APPEND group "00")
      set(chars 3)
    else()
      string(SUBSTRING "${hex}" ${at} 2 group)
      string(APPEND group "0000")
      set(chars 2)
    endif()
    math(EXPR value "0x${group}")
    foreach(shift 18 12 6 0)
      if(chars GREATER 0)
        math(EXPR index "(${value} >> ${shift}) & 63")
        string(SUBSTRING "${alphabet}" ${index} 1 char)
        string(APPEND result "${char}")
        math(EXPR chars "${chars} - 1")
      else()
        string(APPEND result "=")
      endif()
    endforeach()
    math(EXPR at "${at} + 6")
  endwhile()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

function(tembrel_make_listing_page source_dir output)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${source_dir}/page.html ${source_dir}/page.css ${source_dir}/page.js)
  file(READ ${source_dir}/page.html page)
  file(READ ${source_dir}/page.css style)
  file(READ ${source_dir}/page.js script)
  string(SHA256 style_hash "${style}")
  string(SHA256 script_hash "${script}")
  tembrel_hex_to_base64(${style_hash} style_hash)
  tembrel_hex_to_base64(${script_hash} script_hash)
  string(REPLACE "@STYLE_HASH@" "sha256-${style_hash}" page "${page}")
  string(REPLACE "@SCRIPT_HASH@" "sha256-${script_hash}" page "${page}")
  string(REPLACE "@STYLE@" "${style}" page "${page}")
  string(REPLACE "@SCRIPT@" "${script}" page "${page}")
  string(FIND "${page}" "@DATA@" at)
  string(SUBSTRING "${page}" 0 ${at} head)
  math(EXPR at "${at} + 6")
  string(SUBSTRING "${page}" ${at} -1 tail)
  file(CONFIGURE OUTPUT ${output} @ONLY CONTENT [=[
// Made by cmake/listing_page.cmake from resources/listing_page; not edited.
#include "engine/listing_page.h"

const std::string& ListingPageHead() {
    static const std::string head = R"tembrel_page(@head@)tembrel_page";
    return head;
}

const std::string& ListingPageTail() {
    static const std::string tail = R"tembrel_page(@tail@)tembrel_page";
    return tail;
}
]=])
endfunction()
