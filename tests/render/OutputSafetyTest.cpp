// brontal-render never writes over what it reads or over anything but a regular file, writes
// through links, and cleans up after itself when it is interrupted.
#include "RenderToolSupport.h"

#include <cstring>
#include <filesystem>
#include <map>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs the built renderer as a separate process against scratch folders holding awkward outputs,
// then checks its exit status, its message where it prints one, and what is left on disk. The
// tests first lay out their links, pipes and files, then walk a table of cases. In the two refusal
// tests the cases share one folder and one snapshot of its names, so a case has to leave the
// folder as it found it or the later ones would fail too. The first three tests go through
// runRender(); the last spawns the renderer directly, because it needs the process ID to send a
// signal.
extern char** environ;

using namespace render_testing;
namespace fs = std::filesystem;

namespace
{
// JUCE hands over UTF-8, which a POSIX path takes byte for byte, so names outside ASCII survive
// the change of type.
fs::path pathOf (const juce::File& f) { return f.getFullPathName().toStdString(); }

// The target is stored as written: a relative one is resolved from the link's own folder, not from
// the working directory, and it need not exist yet. A link that cannot be made throws, which fails
// the test.
void makeLink (const juce::File& link, const juce::String& target)
{
    fs::create_symlink (target.toStdString(), pathOf (link));
}

// Compares the text held in the link, not the file it leads to, so a link rewritten with another
// spelling of the same target counts as changed. The error argument turns a missing path into
// false instead of an exception.
bool isLinkTo (const juce::File& link, const juce::String& target)
{
    std::error_code error;
    return fs::is_symlink (fs::symlink_status (pathOf (link), error)) && fs::read_symlink (pathOf (link), error) == target.toStdString();
}

// Links are followed here. A file that cannot be read leaves the block empty, so a deleted file
// shows up as a difference from its kept contents.
juce::MemoryBlock bytesOf (const juce::File& f)
{
    juce::MemoryBlock data;
    f.loadFileAsData (data);
    return data;
}

// Every file and folder under `dir`, links not followed, hidden ones too.
juce::StringArray tree (const juce::File& dir)
{
    juce::StringArray names;
    // The iterator lists a link to a folder as one entry without entering it, so files behind it
    // are not counted twice and a loop of links cannot trap the walk.
    for (const auto& entry : fs::recursive_directory_iterator (pathOf (dir)))
        names.add (juce::String (entry.path().lexically_relative (pathOf (dir)).string()));
    // Directory order is unspecified, so two snapshots can be compared as joined text only once
    // they are sorted.
    names.sort (false);
    return names;
}

// Unfinished files are told by their suffix alone, at any depth. If the renderer's suffix changes,
// this must follow, or the checks for leftovers would pass without finding anything to look at.
juce::StringArray partialFiles (const juce::File& dir)
{
    juce::StringArray found;
    for (const auto& name : tree (dir))
        if (name.endsWith (".partial"))
            found.add (name);
    return found;
}

// The processor writes its own untouched state, so the file has the format that --state reads and
// a refusal in a test cannot be blamed on its contents.
void writeDefaultState (const juce::File& f)
{
    VirtualAmplifierProcessor p;
    juce::MemoryBlock state;
    p.getStateInformation (state);
    ASSERT_TRUE (f.replaceWithData (state.getData(), state.getSize()));
}

// lstat looks at the path itself, so a link to a pipe does not count as a pipe. A missing path
// gives false.
bool hasType (const juce::File& f, mode_t type)
{
    struct stat info {};
    return ::lstat (f.getFullPathName().toRawUTF8(), &info) == 0 && (info.st_mode & S_IFMT) == type;
}

// bind() creates the socket file as a side effect. Nothing listens on it, since the tests need
// just its type.
void makeSocket (const juce::File& f)
{
    const int fd = ::socket (AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE (fd, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const auto path = f.getFullPathName().toStdString();
    // The path must fit together with its terminating zero, which the copy below includes, hence
    // strictly less than the size of the field.
    ASSERT_LT (path.size(), sizeof (address.sun_path));
    std::memcpy (address.sun_path, path.c_str(), path.size() + 1);
    EXPECT_EQ (::bind (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)), 0);
    ::close (fd); // the socket file stays
}
} // namespace

// The recording, the response and the state, whatever names reach them (a linked folder, a
// link, a hard link), are refused as any output before anything is written.
TEST_F (RenderTool, NoOutputMayBeAFileTheRenderReads)
{
    const auto cab = dir.getChildFile ("cab.wav"), state = dir.getChildFile ("rig.state");
    juce::AudioBuffer<float> response (1, 64);
    response.clear();
    response.setSample (0, 0, 1.0f);
    writeWav (cab, response, 48000.0, 24);
    writeDefaultState (state);

    const auto takes = dir.getChildFile ("takes"), take = takes.getChildFile ("t.wav");
    // The take is a copy, not a link, so it is a file distinct from in.wav and can serve as the
    // second input of a batch.
    ASSERT_TRUE (takes.createDirectory() && input.copyFileTo (take));
    const auto link = dir.getChildFile ("link"), alias = dir.getChildFile ("alias.wav"), hard = dir.getChildFile ("hard.wav");
    makeLink (link, "takes");
    makeLink (alias, "in.wav");
    // A hard link has nothing to resolve: its path is as real as the first one. Comparing resolved
    // paths would miss it; the identity of the file itself has to be compared.
    fs::create_hard_link (pathOf (input), pathOf (hard));
    const auto out = dir.getChildFile ("out"), irs = dir.getChildFile ("irs"), out2 = dir.getChildFile ("out2");
    ASSERT_TRUE (out.createDirectory() && irs.createDirectory() && out2.createDirectory());
    // A batch output takes the name of its take, so rendering in.wav into this folder lands on
    // this copy of the response.
    ASSERT_TRUE (cab.copyFileTo (irs.getChildFile ("in.wav")));
    makeLink (out2.getChildFile ("in.wav"), "../takes/t.wav"); // an old output that leads to another take

    const auto wet = dir.getChildFile ("wet.wav");
    // Contents by full path, read before any run. The snapshot of names below cannot show a file
    // that was overwritten in place.
    std::map<juce::String, juce::MemoryBlock> kept;
    for (const auto& f : { input, cab, state, take, irs.getChildFile ("in.wav") })
        kept[f.getFullPathName()] = bytesOf (f);
    // Taken once every fixture exists. wet.wav is deliberately not among them, so a refused run
    // that still wrote its output would show as an extra name.
    const auto before = tree (dir);

    const auto in = input.getFullPathName(), w = wet.getFullPathName(), ir = cab.getFullPathName(), s = state.getFullPathName(),
               t = take.getFullPathName();
    // A status of 2 is a refused single run, 255 a batch refused as a whole, and 1 a batch in
    // which a take failed. `creates` names, relative to `dir`, the one file a case may rightly
    // add.
    struct Case { juce::StringArray args; juce::String expected; int status; juce::String creates; };
    // The message names the file by the path it is read under, not by the spelling of the output:
    // writing to link/t.wav is reported as takes/t.wav. In the last case in.wav would go to
    // out2/in.wav, which leads to takes/t.wav, the other input, so it is refused; t.wav still
    // renders to out2/t.wav, hence status 1 and a created file.
    const std::vector<Case> cases {
        { { in, w, "--save-state", in }, "--save-state must not be the input file '" + in + "'", 2, {} },
        { { in, w, "--ir", ir, "--save-state", ir }, "--save-state must not be the --ir file '" + ir + "'", 2, {} },
        { { in, w, "--state", s, "--save-state", s }, "--save-state must not be the --state file '" + s + "'", 2, {} },
        { { "--save-state", s, "--state", s }, "--save-state must not be the --state file '" + s + "'", 2, {} },
        { { "--save-state", ir, "--ir", ir }, "--save-state must not be the --ir file '" + ir + "'", 2, {} },
        { { t, w, "--save-state", link.getChildFile ("t.wav").getFullPathName() }, "--save-state must not be the input file '" + t + "'", 2, {} },
        { { in, w, "--save-state", w }, "--save-state must not be the output file '" + w + "'", 2, {} },
        { { in, ir, "--ir", ir }, "output must not be the --ir file '" + ir + "'", 2, {} },
        { { in, s, "--state", s }, "output must not be the --state file '" + s + "'", 2, {} },
        { { t, link.getChildFile ("t.wav").getFullPathName() }, "output must not be the input file '" + t + "'", 2, {} },
        { { in, alias.getFullPathName() }, "output must not be the input file '" + in + "'", 2, {} },
        { { in, hard.getFullPathName() }, "output must not be the input file '" + in + "'", 2, {} },
        // Batches: what every render shares stops them all; a take's own output fails alone.
        { { "--out-dir", out.getFullPathName(), in, "--save-state", in }, "--save-state must not be the input file '" + in + "'", 255, {} },
        { { "--out-dir", out.getFullPathName(), in, "--save-state", out.getChildFile ("in.wav").getFullPathName() },
          "--save-state must not be the output of '" + in + "'", 255, {} },
        { { "--out-dir", irs.getFullPathName(), in, "--ir", irs.getChildFile ("in.wav").getFullPathName() },
          "the output of '" + in + "' must not be the --ir file '" + irs.getChildFile ("in.wav").getFullPathName() + "'", 255, {} },
        { { "--out-dir", link.getFullPathName(), t }, "output must not be the input file '" + t + "'", 1, {} },
        { { "--out-dir", out2.getFullPathName(), in, t, "--no-tail" },
          "the output of '" + in + "' must not be the input file '" + t + "'", 1, "out2/t.wav" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.args.joinIntoString (" "));
        const auto result = runRender (c.args);
        EXPECT_EQ (result.exitCode, c.status) << result.output;
        const auto lines = juce::StringArray::fromLines (result.output.trim());
        // JUCE returns an empty string for an index out of range, so a renderer that printed
        // nothing fails this comparison instead of crashing the test.
        EXPECT_EQ (lines[0], "brontal-render: " + c.expected);
        EXPECT_EQ (lines.size(), c.status == 1 ? 2 : 1) << result.output; // a batch adds its count

        for (const auto& [path, data] : kept)
            EXPECT_TRUE (bytesOf (juce::File (path)) == data) << path << " was written over";
        // The tree holds names only, so a link replaced by a regular file of the same name would
        // pass the comparison below without this check.
        EXPECT_TRUE (isLinkTo (alias, "in.wav") && isLinkTo (link, "takes") && isLinkTo (out2.getChildFile ("in.wav"), "../takes/t.wav"));

        auto after = tree (dir);
        // The expected new file is taken out of the list and off the disk, so that this case still
        // matches the snapshot and the next one starts from the same folder.
        if (c.creates.isNotEmpty())
        {
            EXPECT_TRUE (after.contains (c.creates));
            after.removeString (c.creates);
            dir.getChildFile (c.creates).deleteFile();
        }
        EXPECT_EQ (after.joinIntoString (" "), before.joinIntoString (" "));
    }
}

// A pipe, a socket, a folder or a loop of links is never replaced by a file, as the output,
// --save-state or a batch output, followed through a link too.
TEST_F (RenderTool, OnlyRegularFilesAreReplaced)
{
    const auto fifo = dir.getChildFile ("pipe.wav"), socket = dir.getChildFile ("socket.wav"),
               folder = dir.getChildFile ("folder"), toFifo = dir.getChildFile ("to-pipe.wav"),
               toFolder = dir.getChildFile ("to-folder"), loop = dir.getChildFile ("loop1"), batch = dir.getChildFile ("batch");
    // A plain open for writing would block on this pipe, as nobody reads from it, so a renderer
    // that does not check the type first could hang here instead of failing.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    makeSocket (socket);
    ASSERT_TRUE (folder.createDirectory() && batch.createDirectory());
    // The pipe sits at the name a batch gives the output of in.wav, so the batch case runs into it
    // without naming it.
    ASSERT_EQ (::mkfifo (batch.getChildFile ("in.wav").getFullPathName().toRawUTF8(), 0600), 0);
    makeLink (toFifo, "pipe.wav");
    makeLink (toFolder, "folder");
    // Two links that lead to each other resolve to nothing, and the system reports too many levels
    // of links. That is a different failure from a wrong file type, with its own message.
    makeLink (loop, "loop2");
    makeLink (dir.getChildFile ("loop2"), "loop1");
    const auto before = tree (dir);

    const auto in = input.getFullPathName(), wet = dir.getChildFile ("wet.wav").getFullPathName();
    // The path in the message is the one given on the command line, so a link to the pipe is named
    // as the link and not as pipe.wav.
    auto notRegular = [] (const juce::String& what, const juce::File& f) { return what + " '" + f.getFullPathName() + "' is not a regular file"; };
    struct Case { juce::StringArray args; juce::String expected; int status; };
    const std::vector<Case> cases {
        { { in, fifo.getFullPathName() }, notRegular ("output", fifo), 2 },
        { { in, socket.getFullPathName() }, notRegular ("output", socket), 2 },
        { { in, toFifo.getFullPathName() }, notRegular ("output", toFifo), 2 },
        { { in, toFolder.getFullPathName() }, "output '" + toFolder.getFullPathName() + "' is a directory", 2 },
        { { in, loop.getFullPathName() }, "cannot write output '" + loop.getFullPathName() + "': too many levels of symbolic links", 2 },
        { { "--save-state", fifo.getFullPathName() }, notRegular ("--save-state", fifo), 2 },
        { { in, wet, "--save-state", socket.getFullPathName() }, notRegular ("--save-state", socket), 2 },
        { { "--save-state", toFolder.getFullPathName() }, "--save-state '" + toFolder.getFullPathName() + "' is a directory", 2 },
        { { "--out-dir", folder.getFullPathName(), in, "--save-state", toFifo.getFullPathName() }, notRegular ("--save-state", toFifo), 255 },
        { { "--out-dir", batch.getFullPathName(), in }, notRegular ("output", batch.getChildFile ("in.wav")), 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.args.joinIntoString (" "));
        const auto result = runRender (c.args);
        EXPECT_EQ (result.exitCode, c.status) << result.output;
        const auto lines = juce::StringArray::fromLines (result.output.trim());
        EXPECT_EQ (lines[0], "brontal-render: " + c.expected);
        EXPECT_EQ (lines.size(), c.status == 1 ? 2 : 1) << result.output;

        EXPECT_TRUE (hasType (fifo, S_IFIFO) && hasType (batch.getChildFile ("in.wav"), S_IFIFO));
        EXPECT_TRUE (hasType (socket, S_IFSOCK));
        EXPECT_TRUE (isLinkTo (toFifo, "pipe.wav") && isLinkTo (toFolder, "folder") && isLinkTo (loop, "loop2"));
        // No wet.wav may appear either: with a good output and a bad --save-state, the run must be
        // refused before the render is written.
        EXPECT_EQ (tree (dir).joinIntoString (" "), before.joinIntoString (" "));
    }
}

// Writing to a link writes the file it leads to, as the shell and cp do: the link stays a link
// and its target gets exactly what a plain render writes, however long the chain, relative or
// absolute, or with nothing there yet.
TEST_F (RenderTool, OutputLinksAreWrittenThrough)
{
    // Both references are written to plain paths with the same settings as the cases below. Byte
    // equality therefore rests on the renderer giving identical output for identical input.
    const auto reference = dir.getChildFile ("reference.wav"), referenceState = dir.getChildFile ("reference.state");
    ASSERT_EQ (runRender ({ input.getFullPathName(), reference.getFullPathName(), "--no-tail" }).exitCode, 0);
    ASSERT_EQ (runRender ({ "--save-state", referenceState.getFullPathName(), "--set", "drive=3" }).exitCode, 0);
    const auto real = dir.getChildFile ("real"), batch = dir.getChildFile ("batch");
    ASSERT_TRUE (real.createDirectory() && batch.createDirectory());

    // `target` is the text stored in the link, `lands` the file finally reached from `dir`. With
    // `existed` false the link dangles and the renderer has to create the file.
    struct Case { const char* link; juce::String target; const char* lands; bool existed; const char* kind; };
    const Case cases[] {
        { "out.wav", "real/old.wav", "real/old.wav", true, "render" },
        { "fresh.wav", "real/fresh.wav", "real/fresh.wav", false, "render" },
        { "chain.wav", "hop.wav", "real/chained.wav", true, "render" },
        { "absolute.wav", real.getChildFile ("absolute.wav").getFullPathName(), "real/absolute.wav", true, "render" },
        { "saved.state", "real/saved.state", "real/saved.state", true, "state" },
        { "batch/in.wav", "../real/batch.wav", "real/batch.wav", true, "batch" },
    };
    // The middle of the chain: chain.wav leads to hop.wav, and that to real/chained.wav. Both
    // links must outlive the render for the next one to land in the same place.
    makeLink (dir.getChildFile ("hop.wav"), "real/chained.wav");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.link);
        const auto link = dir.getChildFile (c.link), lands = dir.getChildFile (c.lands);
        makeLink (link, c.target);
        // Old contents that no render could produce, so a file left untouched cannot pass for a
        // fresh one.
        if (c.existed)
            lands.replaceWithText ("an old render");

        const juce::String kind (c.kind);
        // The batch is given the folder, not the link: the input's name, in.wav, makes it arrive
        // at batch/in.wav, which is the link.
        const auto result = kind == "state"   ? runRender ({ "--save-state", link.getFullPathName(), "--set", "drive=3" })
                            : kind == "batch" ? runRender ({ "--out-dir", batch.getFullPathName(), input.getFullPathName(), "--no-tail" })
                                              : runRender ({ input.getFullPathName(), link.getFullPathName(), "--no-tail" });
        ASSERT_EQ (result.exitCode, 0) << result.output;

        EXPECT_TRUE (isLinkTo (link, c.target));
        EXPECT_TRUE (bytesOf (lands) == bytesOf (kind == "state" ? referenceState : reference)) << c.lands;
        // The search covers all of `dir`, so a leftover is found whether it was put beside the
        // link or beside the target in real/.
        EXPECT_TRUE (partialFiles (dir).isEmpty()) << partialFiles (dir).joinIntoString (" ");
    }

    // Two old outputs that lead to one file: one render would be lost to the other.
    const auto shared = dir.getChildFile ("shared"), takes = dir.getChildFile ("takes");
    ASSERT_TRUE (shared.createDirectory() && takes.createDirectory());
    for (const char* name : { "a.wav", "b.wav" })
    {
        ASSERT_TRUE (input.copyFileTo (takes.getChildFile (name)));
        makeLink (shared.getChildFile (name), "../real/one.wav");
    }
    real.getChildFile ("one.wav").replaceWithText ("an old render");
    const auto result = runRender ({ "--out-dir", shared.getFullPathName(), takes.getChildFile ("a.wav").getFullPathName(),
                                     takes.getChildFile ("b.wav").getFullPathName() });
    EXPECT_EQ (result.exitCode, 255);
    // The message gives the resolved target, and the temporary folder may itself lie behind a
    // link, so the expected path is made canonical as well.
    EXPECT_EQ (result.output.trim(), "brontal-render: '" + takes.getChildFile ("a.wav").getFullPathName() + "' and '"
                                         + takes.getChildFile ("b.wav").getFullPathName() + "' would both be written to '"
                                         + juce::String ((fs::canonical (pathOf (real)) / "one.wav").string()) + "'");
    // The old text proves that the clash was found before either take was written.
    EXPECT_EQ (real.getChildFile ("one.wav").loadFileAsString(), "an old render");
}

// Ctrl-C or a kill in the middle of a render removes every partial file, and the renderer
// then dies of that signal, so that its caller knows. Long takes at one sample a block give
// the signal time to arrive (seconds); nothing here depends on how long.
TEST_F (RenderTool, InterruptedRendersLeaveNoPartialFiles)
{
    const auto takes = dir.getChildFile ("takes"), out = dir.getChildFile ("out");
    ASSERT_TRUE (takes.createDirectory() && out.createDirectory());
    const auto longTake = takes.getChildFile ("long.wav");
    // One minute at 48 kHz is 2,880,000 samples, and so as many blocks at one sample a block.
    writeWav (longTake, testing_support::sine (1, 48000 * 60, 48000.0, 110.0, 0.3f), 48000.0, 16);
    // Three names for one long file give the batch three takes, with outputs a.wav, b.wav and
    // c.wav, without writing the audio three times.
    for (const char* name : { "a.wav", "b.wav", "c.wav" })
        makeLink (takes.getChildFile (name), "long.wav");

    // `partials` is how many unfinished files must exist before the signal is sent. For the batch
    // it equals the number of jobs, so all three renders are caught in progress.
    struct Case { int signalNumber; std::vector<juce::String> args; int partials; };
    const Case cases[] {
        { SIGTERM, { longTake.getFullPathName(), out.getChildFile ("long.wav").getFullPathName(), "--block", "1" }, 1 },
        { SIGINT, { "--out-dir", out.getFullPathName(), "--jobs", "3", "--block", "1", takes.getChildFile ("a.wav").getFullPathName(),
                    takes.getChildFile ("b.wav").getFullPathName(), takes.getChildFile ("c.wav").getFullPathName() }, 3 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (strsignal (c.signalNumber));
        std::vector<std::string> words { BRONTAL_RENDER_PATH };
        for (const auto& a : c.args)
            words.push_back (a.toStdString());
        // The pointers lead into `words`, so they are taken after its last push_back: growing the
        // vector would move the strings. It must also stay alive until the spawn.
        std::vector<char*> argv;
        for (auto& w : words)
            argv.push_back (w.data());
        argv.push_back (nullptr);

        // Default dispositions, whatever this test inherited; the renderer's messages go nowhere.
        posix_spawnattr_t attributes;
        posix_spawnattr_init (&attributes);
        sigset_t defaults;
        sigemptyset (&defaults);
        sigaddset (&defaults, SIGINT);
        sigaddset (&defaults, SIGTERM);
        posix_spawnattr_setsigdefault (&attributes, &defaults);
        // Without this flag the set of signals is disregarded. A signal ignored by the parent
        // stays ignored across exec, and the renderer would then not die of it.
        posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSIGDEF);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        // runRender() would wait for the end and give an exit code from a shell. Here the process
        // must be a direct child, to be signalled while it runs and to yield its raw wait status.
        const int spawned = posix_spawn (&pid, BRONTAL_RENDER_PATH, &actions, &attributes, argv.data(), environ);
        posix_spawn_file_actions_destroy (&actions);
        posix_spawnattr_destroy (&attributes);
        ASSERT_EQ (spawned, 0);

        int status = 0;
        bool ended = false;
        // Polls until enough partial files exist or the child is gone. With WNOHANG waitpid
        // returns 0 while the child runs; once it returns the pid, the child has been reaped.
        while (partialFiles (out).size() < c.partials && ! ended)
        {
            ended = ::waitpid (pid, &status, WNOHANG) == pid;
            juce::Thread::sleep (2);
        }
        // Must come before the kill: a reaped pid no longer belongs to this child.
        ASSERT_FALSE (ended) << "the render ended before it could be interrupted";

        ASSERT_EQ (::kill (pid, c.signalNumber), 0);
        ASSERT_EQ (::waitpid (pid, &status, 0), pid);
        // A handler that cleans up and then exits with a code such as 130 is not enough: the
        // process has to end by the signal itself for the caller to see it.
        EXPECT_TRUE (WIFSIGNALED (status)) << "exit status " << WEXITSTATUS (status);
        EXPECT_EQ (WIFSIGNALED (status) ? WTERMSIG (status) : 0, c.signalNumber);
        // Neither a partial file nor a finished output may remain, so an interrupted render must
        // not be moved into place.
        EXPECT_TRUE (tree (out).isEmpty()) << tree (out).joinIntoString (" ");
    }
}
