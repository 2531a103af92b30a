#pragma once
// Opening a base by its number, and the rule by which a routine picks the
// per-base name of the open base.

namespace bases {

// Opens base n (1..7) on the data module: the table "COLLECT<n>" of the
// database folder, then the main list over it. CurrentBase becomes n. A
// missing or unreadable base file throws DatabaseError; no file is created.
void OpenBaseTable(int n);

// True when n is a base number (1..7). Otherwise shows "Base inconnue.
// Erreur <code>" (French in both languages) and returns false, so that the
// caller skips its per-base step and goes on.
bool BaseNumberSwitch(int n, int code);

} // namespace bases
