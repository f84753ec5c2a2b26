-- The template library database zelvik.mdb: the schema every library shares and the items every
-- library has from the start. New libraries are byte copies of the generated file; the program
-- never creates or alters these tables.
--
-- Storage rules (the engine layer in src/store relies on them):
-- * IDs are 64-bit INTEGER PRIMARY KEY AUTOINCREMENT: never handed out twice, never renumbered by
--   compaction (stored copies are named after them).
-- * Dates are text 'YYYY-MM-DD HH:MM:SS' in local time, declared DATETIME so that the engine
--   returns them as date-times; text order is time order.
-- * Yes/no columns are declared BOOLEAN and hold 0 or 1.
-- * Text columns are declared COLLATE NOCASE. Every connection of the program replaces SQLite's
--   ASCII-only NOCASE with Unicode case folding, so text compares without regard to case,
--   non-ASCII letters included; other tools (the sqlite3 shell) still read the file, comparing
--   ASCII letters only without regard to case. Because the two orders differ, no index may be
--   built on a text column: an index ordered under one NOCASE must never be searched under the
--   other. Indexes on number columns are safe.

PRAGMA user_version = 1;

BEGIN;

CREATE TABLE file (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT COLLATE NOCASE,
    type TEXT COLLATE NOCASE,
    ext TEXT COLLATE NOCASE,
    path TEXT COLLATE NOCASE,
    CreateDate DATETIME,
    ImportDate DATETIME,
    FileModifyDate DATETIME,
    FileSize INTEGER,
    linknum SMALLINT DEFAULT 0,
    status INTEGER DEFAULT 0,
    author TEXT COLLATE NOCASE,
    subject TEXT COLLATE NOCASE,
    keywords TEXT COLLATE NOCASE,
    publisher TEXT COLLATE NOCASE,
    comments TEXT COLLATE NOCASE,
    Abstract TEXT COLLATE NOCASE,
    Note TEXT COLLATE NOCASE,
    BlockID INTEGER
);

-- One row per link; no key of its own (the engine tracks rows by rowid).
CREATE TABLE FileRelation (
    ParentID INTEGER,
    ChildID INTEGER,
    delFlag BOOLEAN NOT NULL DEFAULT 0
);

-- The lists and the tree find links by parent and by child.
CREATE INDEX FileRelation_ParentID ON FileRelation (ParentID);
CREATE INDEX FileRelation_ChildID ON FileRelation (ChildID);

-- Content of files held inside the database (one whole file per row).
CREATE TABLE block (
    BlockID INTEGER PRIMARY KEY,
    block BLOB
);

-- The fixed items: the root (its name becomes the library's name), the recycle bin, and the
-- collection for items whose parent is lost.
INSERT INTO file (ID, name, type, path, subject, status, linknum)
VALUES (0, 'Library', 'GRO', '', '', 0, 1),
       (2, 'Recycle Bin', 'REC', '', '', 0, 1),
       (3, 'Lost and Found', 'GRO', '', '', 0, 1);

INSERT INTO FileRelation (ParentID, ChildID, delFlag)
VALUES (NULL, 0, 0),
       (0, 2, 0),
       (0, 3, 0);

-- New items start at 100, leaving room below for fixed items.
UPDATE sqlite_sequence SET seq = 99 WHERE name = 'file';

COMMIT;

-- Planner statistics (SQLite's own table sqlite_stat1), so that every library starts with them:
-- without any, SQLite joins `file` and FileRelation link first, which on a large library whose
-- links are out of item order reads `file` at random. Opening a library renews them whenever
-- they no longer describe it (see the engine's Connection).
ANALYZE;
