# Writes a C++ source holding every .glsl file of a folder as a named string, so the shaders need no files at run
# time. Run as a script: cmake -DCHUNK_DIR=<folder> -DOUTPUT=<file.cpp> -P EmbedShaderChunks.cmake
# Without further settings it writes the shader library's chunk table; another table names its own header (which
# declares the struct and the function), namespace, struct, function and folder:
#   -DHEADER=<include path> -DNAMESPACE=<namespace> -DSTRUCT=<struct> -DFUNCTION=<function> -DORIGIN=<folder text>
if(NOT DEFINED HEADER)
  set(HEADER "terravox/engine/renderers/shaders/detail/ShaderChunkTexts.h")
endif()
if(NOT DEFINED NAMESPACE)
  set(NAMESPACE "terravox::engine::detail")
endif()
if(NOT DEFINED STRUCT)
  set(STRUCT "ShaderChunkText")
endif()
if(NOT DEFINED FUNCTION)
  set(FUNCTION "shaderChunkTexts")
endif()
if(NOT DEFINED ORIGIN)
  set(ORIGIN "renderers/shaders/chunks/")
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
set(content "// Generated from the .glsl files of ${ORIGIN}; edit those instead.
#include \"${HEADER}\"

namespace ${NAMESPACE} {

std::span<const ${STRUCT}> ${FUNCTION}() {
  static constexpr ${STRUCT} texts[] = {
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
