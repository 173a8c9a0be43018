// Placeholder until the object table exists.
#include "trace.h"
namespace qpl {
std::string describeObject(HGDIOBJ object) { return object ? "object" : "null"; }
}
