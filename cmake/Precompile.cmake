# Precompiled headers: every translation unit of the game parses nlohmann/json and a good part of
# the standard library, and every test also GoogleTest, which costs more than most of our own
# code. Each target precompiles the set it shares once; -DTIDELARK_PCH=OFF builds without them
# (to check that each file includes what it uses).
option(TIDELARK_PCH "Precompile the heavy library headers" ON)

set(TIDELARK_PCH_STD
    <algorithm> <array> <cmath> <cstdint> <filesystem> <functional> <map> <memory> <optional>
    <span> <string> <string_view> <unordered_map> <vector>)

# tidelark_precompile(TARGET [HEADER...]): the standard set plus nlohmann/json and the headers named.
function(tidelark_precompile target)
  if(TIDELARK_PCH)
    target_precompile_headers(${target} PRIVATE ${TIDELARK_PCH_STD} <nlohmann/json.hpp> ${ARGN})
  endif()
endfunction()
