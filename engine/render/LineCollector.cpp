#include "engine/render/LineCollector.h"

namespace corvel {

void LineCollector::Collect(World&) { lines_.clear(); }

}  // namespace corvel
