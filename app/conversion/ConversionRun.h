#pragma once
// One conversion: the rules of the profile over the selected entities of
// the drawing, every (rule, entity) pair handed to the expert of the rule's
// section, the macros collected, sorted and written as one MPR file.
//
//   CDocConnection connection(msgLog);          // the program's message log
//   connection.SetProgressFactory(...);          // optional: the progress dialog
//   connection.SetQuestion(...);                 // optional: only with a display
//   connection.Connect(profileEditor, view, info);
//   connection.LoadDrawing(path, 2);
//   short level = CConversionRun(connection).Convert();
//
// The result is the highest message level of the run (below 3: success).
// The program's document (app/program, CMox5Doc) owns the connection and
// ends the program after a successful batch run.

#include "app/conversion/DocConnection.h"

#include <array>
#include <functional>
#include <memory>

class CExpert;
class CExpertWorkpiece;
class CExpertNoEntity;
class CMacroList;

class CConversionRun {
public:
    // Makes the expert of a section (3, 4, 5, 7: drilling, saw and contour
    // experts plug in here); none leaves the section without expert.
    using ExpertFactory = std::function<std::unique_ptr<CExpert>(std::int32_t sectionId, CDocConnection&)>;

    // Without a factory the run uses DefaultExpert.
    explicit CConversionRun(CDocConnection& connection, ExpertFactory factory = {});
    // The experts of sections 3, 4, 5 and 7 that the program uses (none for other sections).
    static std::unique_ptr<CExpert> DefaultExpert(std::int32_t sectionId, CDocConnection& connection);
    ~CConversionRun();

    short Convert();
    // The closing message of the next Convert also counts the warnings and
    // errors logged before it (an unattended start: a context that was not
    // found, a log file that cannot be opened), which the resets of the
    // drawing load and of the run's start would otherwise hide. The run's
    // success still depends on its own messages alone.
    void CountFromStart() { countFromStart_ = true; }
    // The process ends once Convert returns (an unattended run without a
    // display): the experts and macros of the run are left to the system,
    // which takes the memory back as a whole, instead of being freed one by
    // one. The MPR file, the log and the level are the same. (With the
    // mechanism unattended-quick-exit off the run frees them as any run.)
    void EndsProcess() { endsProcess_ = true; }
    // Whether the last Convert put its MPR file on disk.
    bool MprWritten() const { return mprWritten_; }
    // Whether the header switched inch mode on.
    bool Inch() const { return inch_; }

    // The expert for a section id (2 to 7), or none.
    CExpert* ExpertOf(std::int32_t sectionId) const;

private:
    // The message list's output on again at the run's end, however it ends.
    void RestoreListOutput();
    void Passes(CMacroList& collection);
    void WriteFile(CMacroList& collection);
    // Hands the collection's macros and the experts to what the process
    // leaves behind; false (nothing handed over) without memory for it.
    bool LeaveToSystem(CMacroList& collection);

    CDocConnection& connection_;
    ExpertFactory factory_;
    bool mprWritten_ = false;
    bool inch_ = false;
    bool countFromStart_ = false;
    bool endsProcess_ = false;
    // Experts of the sections 2 to 7 (index = section id - 2) and the entity-less macros expert.
    std::array<std::unique_ptr<CExpert>, 6> experts_;
    CExpertWorkpiece* workpiece_ = nullptr;
    std::unique_ptr<CExpertNoEntity> noEntity_;
};
