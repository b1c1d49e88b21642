// The design library's part of an empire's save section: its design table and the links between the designs, and
// its copies of other empires' designs.
#pragma once

class empire;
class SaveFileReader;
class SaveFileWriter;

// Installs it (start-up, before any save is written or read).
void installDesignSaveParts();

// The foreign-hull table: a 16-bit count, then per copy the foreign design's owner ID (save byte), the foreign
// design's name and the copy's name. The load queues a step that links the copies once every empire is loaded.
void saveForeignHullTable(const empire& e, SaveFileWriter& out);
void loadForeignHullTable(empire& e, SaveFileReader& in);
