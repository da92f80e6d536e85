#pragma once

// Row 25 blank in the console text attribute, the cursor at (1, 25).
void clear_message_line();
