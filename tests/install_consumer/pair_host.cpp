// A program that reaches qen only through the consumer's shared library.
#include "pair_counter.h"

int main() {
    return count_pairs("a=1 b=2 c=3") == 3 ? 0 : 1;
}
