# Shared warning flags for the project's own targets.
add_library(silverbrook_warnings INTERFACE)
target_compile_options(silverbrook_warnings INTERFACE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
