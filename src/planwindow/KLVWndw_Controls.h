/*
 * Keeps the plan window's controls, change flags, handlers and menu items as lists that apply a
 * macro X to each entry, so that repeated code can be produced from one table. The lists declare
 * nothing themselves; what an entry becomes depends on the X passed in. Handler lists carry bare
 * names whose types stand in KLV_CONTROLS, so a renamed control has to change in both places and
 * in its handlers, such as ABMenu_Change. Flag names do not follow from control names
 * (lqModelDirty guards LQModeMenu) and are matched by hand. Reordering KLV_CONTROLS changes
 * creation order, and with it Qt's default tab order and stacking among siblings.
 */
#pragma once

// The plan window's controls, name and type, in creation order.
// clang-format off
#define KLV_CONTROLS(X)                               \
    /* patient header and staff */                    \
    X(GroupBox10, QGroupBox)                          \
    X(StaticText26, QLabel)                           \
    X(PatientPopupArrow, PopupArrow)                  \
    X(StaticText42, QLabel)                           \
    X(PatientInfoBtn, BevelButton)                    \
    X(PatientSitePopup, PopupArrow)                   \
    X(StaticText1, QLabel)                            \
    X(PatientMaleBtn, QRadioButton)                   \
    X(StaticText2, QLabel)                            \
    X(PatientFemaleBtn, QRadioButton)                 \
    X(StaticText43, QLabel)                           \
    X(StaticText63, QLabel)                           \
    X(PatientName, QLineEdit)                         \
    X(PatientID, QLineEdit)                           \
    X(PatientSite, QLineEdit)                         \
    X(PatientMisc, QLineEdit)                         \
    X(PatientRevision, QLineEdit)                     \
    X(GroupBox1, QGroupBox)                           \
    X(StaticText41, QLabel)                           \
    X(StaticText27, QLabel)                           \
    X(DoctorPopupArrow, PopupArrow)                   \
    X(UserPopupArrow, PopupArrow)                     \
    X(StaticText28, QLabel)                           \
    X(ResidentPopupArrow, PopupArrow)                 \
    X(DoctorName, QLineEdit)                          \
    X(ResidentName, QLineEdit)                        \
    X(PlannerName, QLineEdit)                         \
    X(GroupBox6, QGroupBox)                           \
    X(ProlifCheckBox, QCheckBox)                      \
    X(ABMenu, QComboBox)                              \
    /* biology panel and regimen frame */             \
    X(ABMenuTitle, QLabel)                            \
    X(BioModelMenu, QComboBox)                        \
    X(StaticText22, QLabel)                           \
    X(AcuteBtn, QRadioButton)                         \
    X(LateBtn, QRadioButton)                          \
    X(GenericBtn, QCheckBox)                          \
    X(StaticText23, QLabel)                           \
    X(StdBiologyBtn, BevelButton)                     \
    X(Separator1, QFrame)                             \
    X(BEDCanvas, Canvas)                              \
    X(StdFormula, Canvas)                             \
    X(AlphaBetaCanvas, Canvas)                        \
    X(AlphaBetaLabel, QLabel)                         \
    X(AlphaBetaField, QLineEdit)                      \
    X(DTField, QLineEdit)                             \
    X(Use2ABCheckBox, QCheckBox)                      \
    X(Use2ABCanvas, Canvas)                           \
    X(DTCanvas, Canvas)                               \
    X(AlphaBetaArrows, UpDownArrows)                  \
    X(DTArrows, UpDownArrows)                         \
    X(LQModeMenu, QComboBox)                          \
    X(UseTangentCheckBox, QCheckBox)                  \
    X(GARatioField, QLineEdit)                        \
    X(GARatioArrows, UpDownArrows)                    \
    X(GARatioCanvas, Canvas)                          \
    X(Separator2, QFrame)                             \
    X(IMRGroupBox, QGroupBox)                         \
    X(AbsDoseInNumDays, QLabel)                       \
    X(StaticText12, QLabel)                           \
    X(CourseNumFLabel, QLabel)                        \
    /* course list, selectors, modality and locks */  \
    X(CourseRxFLabel, QLabel)                         \
    X(CourseTimeLabel, QLabel)                        \
    X(CourseDRLabel, QLabel)                          \
    X(CourseBIDCheckBox, QCheckBox)                   \
    X(CourseTDLock, QRadioButton)                     \
    X(CourseNumFLock, QRadioButton)                   \
    X(CourseRxFLock, QRadioButton)                    \
    X(CourseTimeLock, QRadioButton)                   \
    X(CourseDRLock, QRadioButton)                     \
    X(CourseTypeMenu, QComboBox)                      \
    X(CourseIsotopeMenu, QComboBox)                   \
    X(CourseRBELabel, QLabel)                         \
    X(StaticText60, QLabel)                           \
    X(CourseRadionuclideLabel, QLabel)                \
    X(BevelButton0, BevelButton)                      \
    X(BevelButton1, BevelButton)                      \
    X(BevelButton2, BevelButton)                      \
    X(BevelButton3, BevelButton)                      \
    X(StaticText62, QLabel)                           \
    X(CourseIncludeCheckBox, QCheckBox)               \
    X(CourseThalfText, QLabel)                        \
    X(CourseTitlePopupArrow, PopupArrow)              \
    X(CourseTxDaysPerWkMenu, QComboBox)               \
    X(CourseTxDaysLabel, QLabel)                      \
    X(CourseListBox, QTreeWidget)                     \
    X(ESCBtn, BevelButton)                            \
    X(BevelButton4, BevelButton)                      \
    X(BevelButton5, BevelButton)                      \
    X(BevelButton6, BevelButton)                      \
    X(BevelButton7, BevelButton)                      \
    /* value fields, arrows and totals row */         \
    X(AbsDoseLabel, QLabel)                           \
    X(CourseSimCheckBox, QCheckBox)                   \
    X(TotalsListBox, QTreeWidget)                     \
    X(GroupBox11, QGroupBox)                          \
    X(InclText, QTextEdit)                            \
    X(CoursePlanCheckBox, QCheckBox)                  \
    X(CourseRxPctLabel, QLabel)                       \
    X(CourseTitle, QLineEdit)                         \
    X(CourseTD, QLineEdit)                            \
    X(CourseNumF, QLineEdit)                          \
    X(CourseRxF, QLineEdit)                           \
    X(CourseDoseRxPct, QLineEdit)                     \
    X(CourseDoseRate, QLineEdit)                      \
    X(CourseTime, QLineEdit)                          \
    X(CourseRBE, QLineEdit)                           \
    X(GraphBtn, BevelButton)                          \
    X(CourseSequence, QLabel)                         \
    X(ToleranceBtn, BevelButton)                      \
    X(CourseTDArrows, UpDownArrows)                   \
    X(CourseNumFArrows, UpDownArrows)                 \
    X(CourseRxFArrows, UpDownArrows)                  \
    X(CourseTimeArrows, UpDownArrows)                 \
    X(CourseDRArrows, UpDownArrows)                   \
    X(CourseRBEArrows, UpDownArrows)                  \
    X(CourseDoseRxPctArrows, UpDownArrows)            \
    X(CourseDoseTxPctArrows, UpDownArrows)            \
    X(CourseDoseTxPct, QLineEdit)                     \
    X(CourseTxPctLabel, QLabel)                       \
    X(CourseTxPctLabel1, QLabel)                      \
    X(CourseRxF2Label, QLabel)                        \
    /* bottom row */                                  \
    X(MakeupBtn, BevelButton)                         \
    X(ResetBtn, QPushButton)                          \
    X(HelpBtn, QPushButton)                           \
    X(PrintBtn, QPushButton)                          \
    X(CalendarBtn, BevelButton)                       \
    X(PreviewBtn, BevelButton)                        \
    X(SaveBtn, QPushButton)                           \
    X(PatientDatabaseBtn, BevelButton)
// clang-format on

// The change flags: a control's mouse-down or key-down sets its flag, its change handler acts
// only while the flag is set.
// clang-format off
#define KLV_FLAGS(X)               \
    X(abRatioDirty)                \
    X(proliferationDirty)          \
    X(acuteDirty)                  \
    X(lateDirty)                   \
    X(abMenuDirty)                 \
    X(courseBIDDirty)              \
    X(courseTDDirty)               \
    X(courseTDLockDirty)           \
    X(courseNFDirty)               \
    X(courseNFLockDirty)           \
    X(CourseRxFDirty)              \
    X(CourseRxFLockDirty)          \
    X(courseTimeDirty)             \
    X(courseTimeLockDirty)         \
    X(courseDRDirty)               \
    X(courseDRLockDirty)           \
    X(nameDirty)                   \
    X(courseTypeDirty)             \
    X(courseIsotopeDirty)          \
    X(courseRBEDirty)              \
    X(plannerNameDirty)            \
    X(bioModelDirty)               \
    X(genericDirty)                \
    X(courseTxDaysPerWkDirty)      \
    X(course0BtnDirty)             \
    X(course1BtnDirty)             \
    X(course2BtnDirty)             \
    X(course3BtnDirty)             \
    X(course4BtnDirty)             \
    X(course5BtnDirty)             \
    X(course6BtnDirty)             \
    X(course7BtnDirty)             \
    X(courseIncludeDirty)          \
    X(courseSimDirty)              \
    X(coursePlanDirty)             \
    X(courseTitleDirty)            \
    X(courseTitleDisclosureDirty)  \
    X(courseListDirty)             \
    X(courseDoseRxPctDirty)        \
    X(courseDoseTxPctDirty)        \
    X(lqModelDirty)                \
    X(use2abDirty)                 \
    X(useTangentDirty)             \
    X(gaRatioDirty)                \
    X(DTDirty)                     \
    X(namedDataDirty)              \
    X(doctorDirty)                 \
    X(doctorDisclosureDirty)       \
    X(residentDirty)               \
    X(residentDisclosureDirty)     \
    X(plannerDisclosureDirty)      \
    X(patientDisclosureDirty)      \
    X(idDirty)                     \
    X(revisionDirty)               \
    X(miscDirty)                   \
    X(patientSiteDirty)            \
    X(sitePopupDirty)              \
    X(maleDirty)                   \
    X(femaleDirty)
// clang-format on

// Handlers whose work belongs to the course editor, the biology panel and the patient header;
// bound now by event kind.
// clang-format off
#define KLV_ACTIONS(X)        \
    X(PatientInfoBtn)         \
    X(PatientMaleBtn)         \
    X(PatientFemaleBtn)       \
    X(ProlifCheckBox)         \
    X(AcuteBtn)               \
    X(LateBtn)                \
    X(GenericBtn)             \
    X(StdBiologyBtn)          \
    X(Use2ABCheckBox)         \
    X(UseTangentCheckBox)     \
    X(CourseBIDCheckBox)      \
    X(CourseTDLock)           \
    X(CourseNumFLock)         \
    X(CourseRxFLock)          \
    X(CourseTimeLock)         \
    X(CourseDRLock)           \
    X(BevelButton0)           \
    X(BevelButton1)           \
    X(BevelButton2)           \
    X(BevelButton3)           \
    X(BevelButton4)           \
    X(BevelButton5)           \
    X(BevelButton6)           \
    X(BevelButton7)           \
    X(CourseIncludeCheckBox)  \
    X(ESCBtn)                 \
    X(CourseSimCheckBox)      \
    X(CoursePlanCheckBox)     \
    X(GraphBtn)               \
    X(ToleranceBtn)           \
    X(MakeupBtn)              \
    X(ResetBtn)               \
    X(HelpBtn)                \
    X(PrintBtn)               \
    X(CalendarBtn)            \
    X(PreviewBtn)             \
    X(SaveBtn)                \
    X(PatientDatabaseBtn)

// Names the QLineEdit controls, each with a handler in the form AlphaBetaField_TextChange; the
// QTextEdit InclText is not among them. Text written by code can raise these handlers too, which
// is why the flags matter. Typing 3 as alpha/beta with abRatioDirty set stores 3 and rewrites
// GARatioField, whose handler finds gaRatioDirty clear and stops there. In these lists every line
// but the last needs its closing backslash, and a note between entries has to use the block form,
// because a line comment would swallow the joined lines after it.
#define KLV_TEXTCHANGES(X)  \
    X(PatientName)          \
    X(PatientID)            \
    X(PatientSite)          \
    X(PatientMisc)          \
    X(PatientRevision)      \
    X(DoctorName)           \
    X(ResidentName)         \
    X(PlannerName)          \
    X(AlphaBetaField)       \
    X(DTField)              \
    X(GARatioField)         \
    X(CourseTitle)          \
    X(CourseTD)             \
    X(CourseNumF)           \
    X(CourseRxF)            \
    X(CourseDoseRxPct)      \
    X(CourseDoseRate)       \
    X(CourseTime)           \
    X(CourseRBE)            \
    X(CourseDoseTxPct)

// Names the controls with a handler in the form ABMenu_Change: the six QComboBox menus and one
// QTreeWidget, CourseListBox. The two types signal a new selection differently, so an X that
// connects these entries has to suit both. Selecting a row from code can raise the handler just as
// a user's choice does; UpdateABMenu, for instance, may refill ABMenu and set its row, and
// ABMenu_Change returns at once because abMenuDirty is clear. A handler for a new entry needs such
// a flag as soon as code also sets its row.
#define KLV_CHANGES(X)        \
    X(ABMenu)                 \
    X(BioModelMenu)           \
    X(LQModeMenu)             \
    X(CourseTypeMenu)         \
    X(CourseIsotopeMenu)      \
    X(CourseTxDaysPerWkMenu)  \
    X(CourseListBox)

// Each entry stands for two handlers, as in DTArrows_Up and DTArrows_Down, so a new pair needs
// both. The biology arrows do not recalculate by themselves. DTArrows_Up at 3.00 stores 3.10, sets
// DTDirty and rewrites DTField; the text change then runs DTField_TextChange, which clears the
// flag and recalculates. They therefore depend on their field standing in KLV_TEXTCHANGES, and
// call the field's handler directly only when the flag is still set afterwards. The entries are
// exactly the controls of type UpDownArrows in KLV_CONTROLS.
#define KLV_ARROWS(X)         \
    X(AlphaBetaArrows)        \
    X(DTArrows)               \
    X(GARatioArrows)          \
    X(CourseTDArrows)         \
    X(CourseNumFArrows)       \
    X(CourseRxFArrows)        \
    X(CourseTimeArrows)       \
    X(CourseDRArrows)         \
    X(CourseRBEArrows)        \
    X(CourseDoseRxPctArrows)  \
    X(CourseDoseTxPctArrows)

// Holds the controls of type PopupArrow. Five of the names end in PopupArrow but PatientSitePopup
// does not, so the type in KLV_CONTROLS, not the ending, shows whether the list is complete. An
// arrow and the text field with a similar name are separate controls with separate handlers:
// CourseTitlePopupArrow belongs here, while typing in CourseTitle goes through KLV_TEXTCHANGES.
// Adding one of them to its list does not connect the other.
#define KLV_POPUPS(X)         \
    X(PatientPopupArrow)      \
    X(PatientSitePopup)       \
    X(DoctorPopupArrow)       \
    X(UserPopupArrow)         \
    X(ResidentPopupArrow)     \
    X(CourseTitlePopupArrow)

// Holds the controls of type Canvas, each with a handler in the form BEDCanvas_Paint that receives
// the painter. A canvas keeps no text of its own; its handler works out the content at every
// paint, so code that changes the content has to ask for a repaint. UpdateBED and UpdateFormula do
// so for BEDCanvas and StdFormula, and the handlers of these two record what they drew so that
// unchanged content is not painted again. The other four draw a fixed symbol, and only their
// colour varies, with the enabled state.
#define KLV_CANVASES(X)  \
    X(BEDCanvas)         \
    X(StdFormula)        \
    X(AlphaBetaCanvas)   \
    X(Use2ABCanvas)      \
    X(DTCanvas)          \
    X(GARatioCanvas)
// clang-format on

// The menu bar's menus and items, for their accessors.
// clang-format off
#define KLV_MENUS(X)  \
    X(FileMenu)       \
    X(EditMenu)       \
    X(WindowMenu)     \
    X(HelpMenu)

// Runs through the menus in the order of KLV_MENUS, with the separators listed as entries of their
// own. A separator's name does not tell its menu; only its place does: UntitledSeparator5 stands
// between HelpReadMe and HelpLocal. The numbers do not follow the order either, as the File
// entries use 2, 1, 0, none and then 3. Since every entry gets an accessor under its own name,
// names must not repeat. UntitledSeparator and the numbers 0 to 6 are taken, so the next separator
// could be UntitledSeparator7, wherever it is placed.
#define KLV_MENU_ITEMS(X)     \
    X(FileNew)                \
    X(UntitledSeparator2)     \
    X(FileOpen)               \
    X(UntitledSeparator1)     \
    X(FileSave)               \
    X(FileSaveAs)             \
    X(UntitledSeparator0)     \
    X(FileExport)             \
    X(UntitledSeparator)      \
    X(FilePageSetup)          \
    X(FilePrint)              \
    X(UntitledSeparator3)     \
    X(FileAbout)              \
    X(FileAboutNorvant)       \
    X(FilePreferences)        \
    X(FileQuit)               \
    X(EditUndo)               \
    X(UntitledMenu1)          \
    X(EditCut)                \
    X(EditCopy)               \
    X(EditPaste)              \
    X(EditClear)              \
    X(UntitledMenu0)          \
    X(EditSelectAll)          \
    X(UntitledSeparator4)     \
    X(EditCutCourse)          \
    X(EditCopyCourse)         \
    X(EditPasteCourse)        \
    X(EditClearCourse)        \
    X(WindowKLVPlan)          \
    X(WindowESCCalculator)    \
    X(WindowCourseCalendar)   \
    X(WindowPatientDatabase)  \
    X(WindowDocumentPreview)  \
    X(WindowBEDGraphs)        \
    X(HelpReadMe)             \
    X(UntitledSeparator5)     \
    X(HelpLocal)              \
    X(HelpInternet)           \
    X(UntitledSeparator6)     \
    X(HelpUpdates)
// clang-format on
