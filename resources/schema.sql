-- placeholder; replaced by the library schema
CREATE TABLE file (ID INTEGER PRIMARY KEY AUTOINCREMENT);
