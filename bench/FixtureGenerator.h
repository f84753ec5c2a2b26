#pragma once
// Deterministic library fixtures for the benchmark programs: byte copies of the built template
// (ZELVIK_TEMPLATE_PATH) filled with collections, files and links of a known shape, written in
// one transaction through prepared statements. Generation is setup, never measured.
//
// Shape of a library made from a FixtureShape S, with C = S.collections, F = S.files() (the items
// that are not collections) and E = S.extraLinks() (the files linked twice):
// - The template's fixed items stay as they are: 0 the root, 2 the recycle bin, 3 the collection
//   for lost items, linked null -> 0, 0 -> 2, 0 -> 3.
// - Collections (type "GRO") are collection k = 0 .. C-1 with ID S.collectionId(k) = 100 + k.
//   With the fan-out B = S.fanout, collections 0 .. B-1 are children of the root and collection
//   k >= B is a child of collection k / B - 1 (S.parentOf(k)); collection k's own children are
//   B*(k+1) .. B*(k+1)+B-1 where those exist. large(): 10 collections under the root, 100 below
//   them, 890 on the third level (children of collections 10 .. 98).
// - Files (type "FIL") are file j = 0 .. F-1 with ID S.fileId(j) = 100 + C + j. File j is linked
//   into collection j % C; files 0 .. E-1 have a second link, into collection (j + C/2) % C (a
//   different one). S.filesIn(k) gives the number of files in collection k. large(): every
//   collection holds 149 files (99 first links, 50 second links); small(): 14 (9 and 5).
// - Link rows (FileRelation, delFlag 0) are written in this order after the template's three:
//   the C collection links, the F first links of the files, the E second links. So the rowid of
//   file j's first link is 4 + C + j, and the join of `file` with `FileRelation` on ChildID has
//   3 + S.links rows. `linknum` is 1 for a collection, 1 or 2 for a file.
// - S.shuffledLinks: the same link rows written in an order drawn from S.seed, as years of
//   imports, copies and moves leave them (a collection's links scattered over the table, out of
//   the order of their items); the rowids above then no longer hold.
// - S.allInFirst: every file's first link goes into collection 0, which then lists all files;
//   the second links go into collections 1 .. C-1 (file j into collection 1 + j % (C-1)).
// - The next ID that the engine hands out (myDB::NewItem, AddNew on `file`) is 100 + S.items.
// - Column values are drawn from S.seed (same seed, same bytes): names of one to four words (some
//   with non-ASCII letters), an ext out of a short list (pdf, doc, txt, ...), a path under
//   "/home/user/", the three dates as "YYYY-MM-DD HH:MM:SS" between 2010 and 2026
//   (CreateDate <= FileModifyDate <= ImportDate), FileSize, status 0..50 in steps of 10, and the
//   text fields author, subject, keywords, publisher, comments, Abstract filled in part of the
//   rows (subject "" otherwise, the others NULL). Collections get a name, path "" and subject ""
//   as NewItem writes them. Note and BlockID stay NULL.
//
// Threading: any thread, one library per call.

#include <QString>
#include <QtGlobal>

namespace zelvik::bench {

struct FixtureShape
{
    int items = 100;      // new item rows: collections + files
    int collections = 10; // of the items, the collections (at least 1)
    int links = 150;      // link rows of the new items: items <= links <= items + files()
    quint32 seed = 1;     // draws the column values, never the shape
    int fanout = 10;      // children per collection in the nesting (at least 1)
    // Files 0 .. packedFiles-1 have their first link into collection 0; file j >= packedFiles
    // into collection (j - packedFiles) % C (0: every file j into j % C, as described above).
    int packedFiles = 0;
    // Link rows (the files' and the collections') written in an order shuffled by `seed`, as
    // after years of imports, instead of file by file; the rowids above then no longer hold. The
    // library's file name ends in "-shuffled".
    bool shuffledLinks = false;
    // Every file's first link into collection 0, second links round the others (see above).
    bool allInFirst = false;

    // 100 items: 10 collections (3 under the root, 7 below them) and 90 files, 150 links.
    static FixtureShape small();
    // 100,000 items: 1,000 collections nested three levels and 99,000 files, 150,000 links.
    static FixtureShape large();
    // One collection (ID 100, under the root) holding `files` files (IDs 101 .. 100 + files),
    // each linked once.
    static FixtureShape oneCollection(int files);
    // `collections` collections nested as large() nests them, the first (ID 100) holding `files`
    // files linked once, every other collection 10 files; links in shuffled order.
    static FixtureShape bigCollectionAmong(int files, int collections);

    int files() const { return items - collections; }
    int extraLinks() const { return links - items; }
    qint64 collectionId(int k) const { return 100 + k; }
    qint64 fileId(int j) const { return 100 + qint64(collections) + j; }
    // ID of collection k's parent: 0 (the root) or another collection's ID.
    qint64 parentOf(int k) const;
    // Files linked into collection k (first and second links).
    int filesIn(int k) const;
    // Collections whose parent is collection k.
    int childCollections(int k) const;
    // Whether the fields fit together (the limits above); makeLibrary() throws otherwise.
    bool isValid() const;
};

// Makes the library `folder` + "/fixture-<items>-<collections>-<links>-<seed>.mdb" (an existing
// file of that name and its journal are replaced; the folder is made when missing), flushed to
// disk, with its temporary directory, and returns its absolute path. Throws std::runtime_error
// naming the cause (invalid shape, template missing, a database error). A shape with
// packedFiles, shuffledLinks or allInFirst adds "-p<packedFiles>", "-shuffled" or "-allinfirst"
// before ".mdb".
QString makeLibrary(const QString &folder, const FixtureShape &shape);

// Copies the library file `library` to `target` (replacing it and any leftover journal of it),
// flushes the copy to disk so that a timed loop does not pay for writing it, and returns
// `target`. Throws std::runtime_error.
QString copyLibrary(const QString &library, const QString &target);

// The built template database (ZELVIK_TEMPLATE_PATH).
QString templatePath();

} // namespace zelvik::bench
