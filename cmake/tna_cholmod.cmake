# CHOLMOD (SuiteSparse), the steady state's sparse factorisation, with
# SuiteSparse's configuration, which holds its allocators, as one imported
# target, tna::cholmod. CHOLMOD's own dependencies (AMD, METIS, BLAS, LAPACK)
# come with its shared library. Used by the build and by the installed
# package configuration alike; sets TNA_CHOLMOD_FOUND.
if(TARGET tna::cholmod)
  set(TNA_CHOLMOD_FOUND TRUE)
  return()
endif()
find_path(TNA_CHOLMOD_INCLUDE_DIR cholmod.h PATH_SUFFIXES suitesparse)
find_library(TNA_CHOLMOD_LIBRARY cholmod)
find_library(TNA_SUITESPARSECONFIG_LIBRARY suitesparseconfig)
if(TNA_CHOLMOD_INCLUDE_DIR AND TNA_CHOLMOD_LIBRARY AND TNA_SUITESPARSECONFIG_LIBRARY)
  set(TNA_CHOLMOD_FOUND TRUE)
  add_library(tna::cholmod INTERFACE IMPORTED)
  set_target_properties(tna::cholmod PROPERTIES
                        INTERFACE_INCLUDE_DIRECTORIES "${TNA_CHOLMOD_INCLUDE_DIR}"
                        INTERFACE_LINK_LIBRARIES "${TNA_CHOLMOD_LIBRARY};${TNA_SUITESPARSECONFIG_LIBRARY}")
else()
  set(TNA_CHOLMOD_FOUND FALSE)
endif()
