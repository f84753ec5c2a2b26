#pragma once
// A small library for the engine's tests, written with plain SQL on a fresh TestLibrary:
//
//   0 Library (root)
//   +-- 100 Papers (GRO)
//   |   +-- 101 Physics (GRO)
//   |   |   +-- 102 report.pdf (FIL, also under 100)
//   |   |   +-- 103 notes.txt (FIL, keywords "äpfel und Birnen")
//   |   |   +-- 106 O'Brien paper.PDF (FIL, link deleted: in the recycle bin)
//   |   +-- 102 report.pdf  (status 31, linknum 2, BlockID 7, author "Smith")
//   |   +-- 104 Todo (NOT, comments "buy milk")
//   |   +-- 105 WHERE ext = 'pdf' (SER)
//   +-- 2 Recycle Bin, 3 Lost and Found
//
// Import dates: 102 2024-01-04, 103 2024-01-02, 106 2024-01-10. Block 7 holds "abc".

namespace zelvik::test {
class TestLibrary;
void seedLibrary(TestLibrary &lib);
} // namespace zelvik::test
