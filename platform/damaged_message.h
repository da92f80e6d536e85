// The one line that VELDOR.COM prints, through DOS, when its file fails its
// own check: damaged on a worn floppy or cut short by a failed copy. A macro,
// because the file's assembler source takes it as well as the tests.
#pragma once

#define VELDOR_DAMAGED_MESSAGE "VELDOR.COM is damaged: copy it again."
