#pragma once

// Clears the upper halves of the CPU's AVX registers where the CPU has them.
//
// Code that leaves them in use (taking down a message box does) makes every SSE instruction
// after it wait on them, until the next VZEROUPPER. The C library's AVX-512 string functions
// never execute one, so on such CPUs the slowdown lasts: a bulk delete of 100 000 rows ran
// 15-20 % slower after the question that asked for it.
void ClearVectorUpperHalves();
