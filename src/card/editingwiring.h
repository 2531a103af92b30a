#pragma once
// Connects the controls of the editing pages to their handlers once the
// pages are built.

class TForm1;

namespace card {
void wireRecordEditing(TForm1 &form);  // Modification page
void wireRecordCreation(TForm1 &form); // Création page
void wirePickLists(TForm1 &form);      // the 36 combo boxes of both pages
} // namespace card
