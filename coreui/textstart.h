#pragma once
// Text boxes show the start of a text the program puts into them: a one-line
// box scrolls to its cursor, which a new text leaves at the end, so a text
// longer than its box would show only its end ("7 8 9 ... 31" of "1 2 3 ...
// 31"). A text the user types keeps the cursor where the typing puts it.

// Makes every one-line text box of the application, present and future,
// show the start of each text the program sets into it.
void show_start_of_filled_texts();
