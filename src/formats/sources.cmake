list(APPEND TAPESHELF_CORE_SOURCES formats/FormatRegistry.h)
