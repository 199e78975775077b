// A build without FreeType: no renderer for distance fields. The program asks
// DistanceFieldsAvailable before it takes --distance-field, so no field is asked for here.
#include "DistanceField.h"

namespace engine {

bool DistanceFieldsAvailable()
{
    return false;
}

std::optional<OutlineField> RenderOutlineField(const std::vector<std::uint8_t>&, int)
{
    return std::nullopt;
}

} // namespace engine
