# Writes a C++ source holding every .glsl file of a folder as a named string, so the shader library needs no files
# at run time. Run as a script: cmake -DCHUNK_DIR=<folder> -DOUTPUT=<file.cpp> -P EmbedShaderChunks.cmake
file(GLOB chunk_files ${CHUNK_DIR}/*.glsl)
list(SORT chunk_files)
set(body "")
foreach(chunk IN LISTS chunk_files)
  get_filename_component(name ${chunk} NAME_WE)
  file(READ ${chunk} text)
  string(FIND "${text}" ")tvglsl\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${chunk} contains the embedding delimiter")
  endif()
  string(APPEND body "    {\"${name}\", R\"tvglsl(${text})tvglsl\"},\n")
endforeach()
set(content "// Generated from the .glsl files of renderers/shaders/chunks/; edit those instead.
#include \"terravox/engine/renderers/shaders/detail/ShaderChunkTexts.h\"

namespace terravox::engine::detail {

std::span<const ShaderChunkText> shaderChunkTexts() {
  static constexpr ShaderChunkText texts[] = {
${body}  };
  return texts;
}

}  // namespace terravox::engine::detail
")
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} previous)
  if(previous STREQUAL content)
    return()
  endif()
endif()
file(WRITE ${OUTPUT} "${content}")
