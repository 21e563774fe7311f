// SPDX-License-Identifier: MIT
/* The yardstick for start-up and exit: a C program that does nothing. */
int main(void) { return 0; }
