# The sample models of Debian's assimp-testmodels package (installed by scripts/deps), for loader tests that read
# real files. TV_ASSIMP_MODELS_DIR is the package's "models" folder as dpkg lists it, or empty when the package is
# missing; tests then fail with a message naming the package instead of skipping.
if(NOT DEFINED TV_ASSIMP_MODELS_DIR)
  set(models_dir "")
  execute_process(COMMAND dpkg -L assimp-testmodels OUTPUT_VARIABLE listed RESULT_VARIABLE status ERROR_QUIET)
  if(status EQUAL 0)
    string(REGEX MATCH "[^\n]*/models/glTF2\n" glTF2_line "${listed}\n")
    if(glTF2_line)
      string(STRIP "${glTF2_line}" glTF2_dir)
      get_filename_component(models_dir "${glTF2_dir}" DIRECTORY)
    endif()
  endif()
  set(TV_ASSIMP_MODELS_DIR "${models_dir}" CACHE PATH "The models folder of the assimp-testmodels package")
endif()

# Gives a test target the folder as the string macro TV_ASSIMP_MODELS_DIR.
function(tv_use_assimp_models target)
  target_compile_definitions(${target} PRIVATE TV_ASSIMP_MODELS_DIR="${TV_ASSIMP_MODELS_DIR}")
endfunction()
