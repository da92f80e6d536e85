#pragma once

// Saves the cursor shape of display page 0 and hides the cursor.
void hide_cursor();
// Brings the saved shape back; a start or end line that reads as 0 or
// negative comes back as 6 or 9.
void restore_cursor();
