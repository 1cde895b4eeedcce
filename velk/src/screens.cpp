// The engine's calls on the platform's screen stack.
#include "sprock/sprock.h"
#include "velk/general.h"

namespace velk::internal {

void exit_all_screens()
{
	// The stack holds no screens yet: the platform's screen class is not part of the build, so
	// nothing can be pushed. The loop that asks each screen to exit comes with that class.
}

} // namespace velk::internal
