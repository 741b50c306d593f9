// The one function of the consumer's shared library.
#pragma once

// The number of "letter=digit" pairs in the text, or -1 when it does not parse.
int count_pairs(const char* text);
