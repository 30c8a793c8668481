# The export test inspects the shared library itself.
add_dependencies(${target} dllkorzclir)
