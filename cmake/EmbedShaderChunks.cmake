# Writes a C++ source holding every .glsl file of a folder as a named string, so shaders need no files at run time.
# Run as a script:
#   cmake -DCHUNK_DIR=<folder> -DOUTPUT=<file.cpp> [-DHEADER=<include path> -DNAMESPACE=<namespace>
#         -DFUNCTION=<function> -DTYPE=<element type>] -P EmbedShaderChunks.cmake
# The header must declare `std::span<const TYPE> FUNCTION();` in NAMESPACE, TYPE being a struct of two string views
# (name, text). Without them the shader library's own chunk table is written.
if(NOT HEADER)
  set(HEADER terravox/engine/renderers/shaders/detail/ShaderChunkTexts.h)
  set(NAMESPACE terravox::engine::detail)
  set(FUNCTION shaderChunkTexts)
  set(TYPE ShaderChunkText)
endif()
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
get_filename_component(folder_name ${CHUNK_DIR} NAME)
set(content "// Generated from the .glsl files of ${folder_name}/; edit those instead.
#include \"${HEADER}\"

namespace ${NAMESPACE} {

std::span<const ${TYPE}> ${FUNCTION}() {
  static constexpr ${TYPE} texts[] = {
${body}  };
  return texts;
}

}  // namespace ${NAMESPACE}
")
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} previous)
  if(previous STREQUAL content)
    return()
  endif()
endif()
file(WRITE ${OUTPUT} "${content}")
