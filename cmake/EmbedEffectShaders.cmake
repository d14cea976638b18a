# Writes a C++ source holding every .glsl file of the game layer's effects folder as a named string, so the effects
# need no shader files at run time. Run as a script:
#   cmake -DSHADER_DIR=<folder> -DOUTPUT=<file.cpp> -P EmbedEffectShaders.cmake
file(GLOB shader_files ${SHADER_DIR}/*.glsl)
list(SORT shader_files)
set(body "")
foreach(shader IN LISTS shader_files)
  get_filename_component(name ${shader} NAME_WE)
  file(READ ${shader} text)
  string(FIND "${text}" ")tvglsl\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${shader} contains the embedding delimiter")
  endif()
  string(APPEND body "    {\"${name}\", R\"tvglsl(${text})tvglsl\"},\n")
endforeach()
set(content "// Generated from the .glsl files of src/terravox/objects/; edit those instead.
#include \"terravox/objects/detail/EffectShaderTexts.h\"

#include <array>
#include <stdexcept>
#include <string>

namespace terravox::detail {

namespace {

struct NamedText {
  std::string_view name;
  std::string_view text;
};

constexpr NamedText texts[] = {
${body}};

}  // namespace

std::string_view effectShaderText(std::string_view name) {
  for (const NamedText& entry : texts) {
    if (entry.name == name) return entry.text;
  }
  throw std::out_of_range(\"No effect shader named \" + std::string(name));
}

}  // namespace terravox::detail
")
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} previous)
  if(previous STREQUAL content)
    return()
  endif()
endif()
file(WRITE ${OUTPUT} "${content}")
