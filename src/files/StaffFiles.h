#pragma once

// The three staff lists, each from its file in "KLVStaff" or its database table as the
// preferences' switch of the list says at the moment of the call.
namespace Module1 {

void LoadDoctors(); // gDoctors: "KLVDoctors.txt" or "Doctors" (gPrefs.doctorsSQL)
void LoadResidents(); // gResidents: "KLVResidents.txt" or "Residents" (gPrefs.residentsSQL)
void LoadPlanners(); // gPlanners: "KLVPlanners.txt" or "Planners" (gPrefs.plannersSQL)

// True when the whole list was stored; a file is replaced atomically in "KLVStaff" of the
// user's data folder (see PersonsListClass::Save). A failed write says so and keeps the file
// already there.
bool SaveDoctors();
bool SaveResidents();
bool SavePlanners();

} // namespace Module1
