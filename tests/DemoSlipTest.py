"""The slips a user makes, made as a user makes them: in demo.cfg, on the command line, in a
scene or a picture it names, in the remix's action script. Each gets one line on stderr and
in demo.log naming the file and line (or the key, or the script's line and command), what
was found and what was taken or done; where the run cannot go on it ends with status 1.

Run as: python3 DemoSlipTest.py <demo executable> <folder holding the data set's data/> <demo.cfg>
[PART], PART one of the table's parts (config, files, command_line, script, presentation) or "modes": every
mode's ordinary run, which prints nothing on stderr. Without it, all.
Sections: the table of slips by part, the runner that makes each case a test, every mode's
ordinary run.
"""

import gzip
import os
import re
import shutil
import struct
import subprocess
import sys
import unittest
import wave
import zlib

from DemoRunTest import TEXTURED_SCENE, TREE, DemoRunFixture, end_script

# The remix ends itself after 0.2 s: the run every case starts from unless it names another.
REMIX = ("mode 8\nrevision 2\nmusicFileName \"music\"\nrenderOut true\nframeRate 25\nrenderOutX 32\nrenderOutY 24\n"
         "jpegPrefix \"frame\"")
# An older run's log, ended by a crash, its last line without a line break.
OLDER_LOG = (b"Log of the run started 2001-02-03 04:05:06\ndemo: mode 1 (production) died of SIGSEGV (segmentation "
             b"fault) while drawing frame 3465, 138.6 s into the music; backtrace in demo.log\ndemo(+0x1234) [0x5]")
# The viewer, for a scene on the command line (it runs until it is ended).
VIEWER = "mode 2\nuseFirstFileCam true\nrenderOut false"
# The presentation, ended after a few frames (DEMO_FRAMES, PRESENTATION_END).
PRESENTATION = "mode 6\nloadedObject \"presentScene\"\nuseFirstFileCam true\nrenderOut false"
PRESENTATION_END = {"DEMO_FRAMES": "3"}

# The remix's music from a folder of the case's own.
MUSIC = 'musicPath "music/"'
# The data set's generator, which writes music files as the tests want them.
DATAGEN = os.path.join(TREE, "tools", "datagen", "datagen")
# Scene caches written into the case's own folder.
CACHED = 'generateQVN true\nobjectPath "cache/"'
# The viewer ends itself.
FRAMES = {"DEMO_FRAMES": "3"}

# Two transforms, the second of which shows a geometry no face set bears, on line 4. %s: the
# line end.
USE_OF_NOTHING = ("#VRML V2.0 utf8%s"
                  "DEF Real Transform { children [ Shape { geometry DEF Tri IndexedFaceSet {%s"
                  "  coord Coordinate { point [ 0 0 0, 1 0 0, 0 1 0 ] } coordIndex [ 0 1 2 -1 ] } } ] }%s"
                  "DEF Copy Transform { children [ Shape { geometry USE Nowhere } ] }%s")

# A face set whose points (line 3) or texture points (line 4) are a USE of a name no node
# bears, the other list its own.
FACE_SET_USE = ("#VRML V2.0 utf8\n"
                "DEF Real Transform { children [ Shape { geometry DEF Tri IndexedFaceSet {\n"
                "  coord %s coordIndex [ 0 1 2 -1 ]\n"
                "  texCoord %s texCoordIndex [ 0 1 2 -1 ] } } ] }\n")
OWN_POINTS = "Coordinate { point [ 0 0 0, 1 0 0, 0 1 0 ] }"
OWN_TEXTURE_POINTS = "TextureCoordinate { point [ 0 0, 1 0, 0 1 ] }"


def loop(path):
    """A link to itself: a path that exists and cannot be read, whoever runs the test."""
    os.symlink(os.path.basename(path), path)


def folder(path):
    os.mkdir(path)


def scene_cache_of(text):
    """The cache the viewer writes of a scene of text, made by a run of the program's own."""
    def write(path):
        maker = DemoRunFixture()
        maker.setUp()
        try:
            scene = os.path.join(maker.work, "scenes", "made.wrl")
            for made in (os.path.dirname(scene), os.path.join(maker.work, "cache")):
                os.mkdir(made)
            with open(scene, "w") as f:
                f.write(text)
            maker.configure(VIEWER + "\n" + CACHED)
            status, out, err = maker.run_demo(args=[scene], extra_env=FRAMES)
            if status != 0 or err:
                raise AssertionError("the cache of %s was not made: %s" % (text, err))
            shutil.copyfile(os.path.join(maker.work, "cache", "made.qvn"), path)
        finally:
            maker.tearDown()
    return write


def config_of(data):
    """demo.cfg made of data: bytes, or a function of the case's own configuration's bytes."""
    def write(own, path):
        with open(path, "wb") as f:
            f.write(data(own) if callable(data) else data)
    return write


def config_replaced_by(make):
    """demo.cfg replaced by what make(path) makes there."""
    def replace(own, path):
        os.remove(path)
        make(path)
    return replace


def music_of(seconds, rate, channels):
    """A function writing the data set's music, its first seconds at rate with channels, through
    the data set's own encoder."""
    def write(path):
        subprocess.run([DATAGEN, "--music", path, str(seconds), str(rate), str(channels)], check=True)
    return write


def ogg_pages(data):
    """[(offset, granule position)] of each page of an Ogg stream."""
    pages, at = [], data.find(b"OggS")
    while at >= 0:
        pages.append((at, struct.unpack_from("<q", data, at + 6)[0]))
        at = data.find(b"OggS", at + 4)
    return pages


def music_pages(path):
    music_of(3, 44100, 2)(path)
    with open(path, "rb") as f:
        data = f.read()
    pages = ogg_pages(data)
    audio = next(k for k, (at, granule) in enumerate(pages) if granule > 0)
    return data, pages, audio


def write_music_cut_in_first_audio(path):
    data, pages, audio = music_pages(path)
    with open(path, "wb") as f:
        f.write(data[:(pages[audio][0] + pages[audio + 1][0]) // 2])


def without_audio_page(data, k):
    """An Ogg stream without its audio page k (0 the first)."""
    pages = ogg_pages(data)
    audio = next(n for n, (at, granule) in enumerate(pages) if granule > 0)
    return data[:pages[audio + k][0]] + data[pages[audio + k + 1][0]:]


def write_music_with_a_gap(path):
    """The music with its second audio page left out."""
    data, pages, audio = music_pages(path)
    with open(path, "wb") as f:
        f.write(without_audio_page(data, 1))


def write_music_cut_short(path):
    """The music cut inside its third audio page, as an interrupted copy leaves it."""
    data, pages, audio = music_pages(path)
    with open(path, "wb") as f:
        f.write(data[:pages[audio + 2][0] + 100])


def write_music_with_its_first_audio_page_damaged(path):
    """The music with one bit flipped in the middle of its first audio page: the page's checksum
    fails, and the decoder passes over it."""
    data, pages, audio = music_pages(path)
    data = bytearray(data)
    data[(pages[audio][0] + pages[audio + 1][0]) // 2] ^= 0x10
    with open(path, "wb") as f:
        f.write(data)


def ogg_checksum(page):
    """The CRC of an Ogg page (its checksum field zero): polynomial 0x04C11DB7, no reflection."""
    crc = 0
    for byte in page:
        crc ^= byte << 24
        for _ in range(8):
            crc = ((crc << 1) ^ 0x04C11DB7 if crc & 0x80000000 else crc << 1) & 0xFFFFFFFF
    return crc


def with_serial(data, serial):
    """An Ogg stream with every page's serial number set to serial (and its checksum set anew)."""
    data, at = bytearray(data), 0
    while at + 27 <= len(data):
        segments = data[at + 26]
        end = at + 27 + segments + sum(data[at + 27:at + 27 + segments])
        struct.pack_into("<II", data, at + 14, serial, struct.unpack_from("<I", data, at + 18)[0])
        struct.pack_into("<I", data, at + 22, 0)
        struct.pack_into("<I", data, at + 22, ogg_checksum(data[at:end]))
        at = end
    return bytes(data)


def chained_music(*parts, one_serial=False, last_without_audio_page=None):
    """A function writing the data set's music in parts, (seconds, rate, channels) each, one
    after another in one file, as joining the files of two encoders makes: each part with a
    serial number of its own; with one_serial, as joining two of the data set's files makes
    (its encoder numbers every stream alike). last_without_audio_page: the last part's audio
    page of that number (0 the first) left out."""
    def write(path):
        whole = b""
        for n, (seconds, rate, channels) in enumerate(parts):
            music_of(seconds, rate, channels)(path)
            with open(path, "rb") as f:
                data = f.read()
            if n == len(parts) - 1 and last_without_audio_page is not None:
                data = without_audio_page(data, last_without_audio_page)
            whole += data if one_serial else with_serial(data, 100 + n)
        with open(path, "wb") as f:
            f.write(whole)
    return write


def render_out_frames(frames, rate):
    """The frames a render-out at 25 a second writes to music of frames at rate: one at 0 s,
    one each 1/25 s, up to the first at or past the music's end."""
    return -(-frames * 25 // rate) + 1


def ended_after_audio_page(k):
    """What stdout holds of a render-out that ends where the case's music's audio page k (0 the
    first) ends."""
    def text(work):
        with open(os.path.join(work, "music", "music.ogg"), "rb") as f:
            pages = ogg_pages(f.read())
        audio = next(n for n, (at, granule) in enumerate(pages) if granule > 0)
        return " ended after %d frames in " % render_out_frames(pages[audio + k][1], 44100)
    return text


def write_wav(path):
    with wave.open(path, "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(44100)
        w.writeframes(bytes(4 * 44100))


class Slip:
    """One slip: what the case writes and how it runs, and what the program must answer.

    keys: demo.cfg lines standing first in the file (line 1 on), over the run's own keys
    (base) and the bundled file. config: a function (the file's bytes, its path) that makes
    demo.cfg anew. files: path below the case's folder -> text, bytes or a function of the
    path. own: folders of the case's own ("textures", "scenes") that hold the data set's
    pictures or scenes beside the case's files there, with texturePath or vrmlPath so. args:
    the command line ({work}: the case's folder). err: the lines stderr holds, exactly
    ({work} and {out} filled in), or patterns. out_starts, out_has: how stdout starts, what it
    holds (out_has may be a function of the case's folder, for what depends on its files). env: variables of the run's environment.
    logged: whether demo.log holds the lines too (False: the case leaves the program none).
    kept_log: the case is no run (a usage line, a refusal): an older run's demo.log stands
    before it and is byte for byte the same after.
    """

    def __init__(self, name, keys="", base=REMIX, script=end_script(0.2), config=None, files=None, own=(),
                 args=(), status=0, err=(), out_starts=None, out_has=None, env=None, logged=True,
                 after=None, kept_log=False):
        self.name, self.keys, self.base, self.script, self.config = name, keys, base, script, config
        self.files, self.own, self.args, self.status = files or {}, own, args, status
        self.err, self.out_starts, self.out_has = err, out_starts, out_has
        self.env, self.logged, self.kept_log = env, logged and not kept_log, kept_log
        # after: path below the case's folder -> what it must hold after the run (bytes that
        # start it, or None for no such file).
        self.after = after or {}


SLIPS = {
    # -- demo.cfg ---------------------------------------------------------------------------
    "config": [
        Slip("unknown_key_names_the_nearest", "rendrOut true",
             err=["demo.cfg line 1: rendrOut is no key; did you mean renderOut?"]),
        Slip("decimal_comma", "mouseScaleX 1,5",
             err=['demo.cfg line 1: mouseScaleX 1,5 is not a number (a decimal point is written "."); taken as 1']),
        Slip("size_written_as_one_word", "renderOutX 1280x720",
             err=["demo.cfg line 1: renderOutX 1280x720 is not a number; taken as 1280"]),
        Slip("window_of_no_width", "screenWidth 0", err=["demo.cfg line 1: screenWidth 0 is below 1; taken as 640"]),
        Slip("jpeg_quality_past_100", "jpegQuality 150",
             err=["demo.cfg line 1: jpegQuality 150 is above 100; taken as 100"]),
        Slip("window_the_system_refuses", "screenWidth 100000", status=1,
             err=[re.compile(r"Couldn't create main window of 100000 x 480 \(screenWidth, screenHeight\): \S.*")]),
        Slip("key_and_value_parted_by_a_sign", "jpegQuality = 80",
             err=['demo.cfg line 1: jpegQuality = 80: a key and its value stand apart by a blank, not "="; taken as '
                  'jpegQuality 80']),
        Slip("key_given_twice_one_consistent_line", "isGlow yes\nisGlow true",
             err=["demo.cfg line 2: isGlow given again, this one ignored; the first, on line 1, is taken: isGlow "
                  "yes is not true or false; taken as false"]),
        Slip("antialiasing_not_offered", "antialias 3",
             err=[re.compile(r"demo\.cfg line 1: antialias 3 is not offered here \([0-9, ]+\); taken as 0, no "
                             r"antialiasing")]),
        # A dialog or a screen no display can show: nothing waits for it.
        Slip("setup_dialog_without_a_display", "fastStart false",
             err=["demo.cfg line 1: fastStart false asks for the setup dialog, which no display can show here; started "
                  "with demo.cfg's choices, as fastStart true does"]),
        Slip("full_screen_without_a_display", "fullScreen true",
             err=["demo.cfg line 1: fullScreen true, but there is no screen to fill here; started in a window of 640 x "
                  "480"]),
        # The configuration's own file: its first key read, or why the run cannot start.
        Slip("byte_order_mark_read_past", config=config_of(lambda own: b"\xef\xbb\xbf" + own)),
        Slip("empty_file", config=config_of(b""), status=1,
             err=["IniFile::loadIniFile - {work}/demo.cfg is empty: the program needs its configuration"]),
        Slip("utf16_file", config=config_of(lambda own: own.decode().encode("utf-16")), status=1,
             err=["IniFile::loadIniFile - {work}/demo.cfg is in UTF-16; the program reads its configuration as "
                  "ASCII or UTF-8"]),
        Slip("a_folder_for_the_file", config=config_replaced_by(folder), status=1,
             err=["IniFile::loadIniFile - {work}/demo.cfg is a folder, not a file"]),
        Slip("an_unreadable_file", config=config_replaced_by(loop), status=1,
             err=["IniFile::loadIniFile - {work}/demo.cfg cannot be read (Too many levels of symbolic links)"]),
    ],
    # -- the files its keys name ------------------------------------------------------------
    "files": [
        # Found at the start, shortened in its line, before any file is made.
        Slip("frame_prefix_too_long_for_a_file_name", 'jpegPrefix "%s"' % ("a" * 100000), status=1,
             err=[re.compile(r'RenderOut::start - jpegPrefix "a{38}\.\.\.a{19}" \(100000 bytes\) is too long for '
                             r"the frames' names: the name a{38}\.\.\.a{10}00001\.jpg has 100009 bytes, more than the "
                             r"\d+ its file system takes \(NAME_MAX\); no frames written$")]),
        Slip("file_name_with_its_extension", 'musicFileName "music.ogg"',
             err=['demo.cfg line 1: musicFileName "music.ogg" names the file with its extension, which the program '
                  'adds; taken as "music"']),
        Slip("missing_music_names_the_path", 'musicFileName "nosuch"', status=1,
             err=['SoundSystem::setMP3Source - file not found:nosuch, looked for as {work}/data/music/nosuch.ogg '
                  '(musicPath "data/music/")']),
        Slip("missing_scene_names_the_paths", VIEWER + '\nloadedObject "nosuch"', base="", status=1,
             err=['RM_Object::loadObjectIntern - Object not found:nosuch, looked for as {work}/data/vrml/nosuch.wrl '
                  '(vrmlPath "data/vrml/") and {work}/data/objects/nosuch.qvn (objectPath "data/objects/")']),
        Slip("folder_without_its_separator", 'vrmlPath "data/vrml"',
             err=['demo.cfg line 1: vrmlPath "data/vrml" does not end in "/"; taken as "data/vrml/"']),
        Slip("folder_of_other_files", 'texturePath "data/vrml/"', status=1,
             err=['Image::loadJPG - file not found:font1, looked for as {work}/data/vrml/font1.jpg (texturePath '
                  '"data/vrml/")']),
        Slip("texture_that_is_no_jpeg", VIEWER, base="", own=["textures"], status=1, args=["{work}/scenes/savanna.wrl"],
             files={"scenes/savanna.wrl": TEXTURED_SCENE % "lion.jpg",
                    "textures/lion.jpg": b"\x89PNG\r\n\x1a\n" + bytes(64)},
             err=["Image::loadJPG - not a JPEG picture it can read: {work}/textures/lion.jpg (it is a PNG picture) by "
                  "the scene {work}/scenes/savanna.wrl"]),
        Slip("texture_cut_short", own=["textures", "scenes"],
             script="= loadScene ( 0 , &savanna )\n" + end_script(0.2),
             files={"scenes/savanna.wrl": TEXTURED_SCENE % "lion.jpg",
                    "textures/lion.jpg": lambda path: write_cut_jpeg(path)},
             err=["Image::loadJPG - damaged picture, shown as far as it reads: {work}/textures/lion.jpg (Premature end "
                  "of JPEG file) by the scene {work}/scenes/savanna.wrl"]),
        # The music file, as users bring one (made by the data set's own encoder).
        Slip("music_that_is_a_wav_file", MUSIC, files={"music/music.ogg": write_wav}, status=1,
             err=["music: {work}/music/music.ogg is a WAV sound, not Ogg Vorbis: a render-out lasts "
                  "as long as its music; no frames written"]),
        Slip("music_that_is_an_mp3_file", MUSIC, files={"music/music.ogg": b"ID3\x04\0\0\0\0\0\x10" + bytes(600)},
             status=1, err=["music: {work}/music/music.ogg is an MP3 sound, not Ogg Vorbis: a "
                            "render-out lasts as long as its music; no frames written"]),
        Slip("music_that_is_text", MUSIC, files={"music/music.ogg": "la la la\n"}, status=1,
             err=["music: {work}/music/music.ogg is text, not Ogg Vorbis: a render-out lasts as "
                  "long as its music; no frames written"]),
        Slip("music_file_empty", MUSIC, files={"music/music.ogg": b""}, status=1,
             err=["music: {work}/music/music.ogg is empty: a render-out lasts as long as its "
                  "music; no frames written"]),
        Slip("music_cut_inside_its_first_audio_page", MUSIC, files={"music/music.ogg": write_music_cut_in_first_audio},
             status=1, err=["music: {work}/music/music.ogg holds no audio: it ends after its "
                            "headers: a render-out lasts as long as its music; no frames written"]),
        Slip("music_with_a_gap_ends_the_render_out_there", MUSIC, script=end_script(60),
             files={"music/music.ogg": write_music_with_a_gap}, status=1,
             err=[re.compile(r"music: \S+/music/music\.ogg cannot be decoded past ([0-9.]+) s \(a gap in the "
                             r"data \(OV_HOLE\)\): the render-out ends there, short of the music's 3\.00 s$")],
             out_has=ended_after_audio_page(0)),
        Slip("music_cut_short_ends_the_render_out_there", MUSIC, script=end_script(60),
             files={"music/music.ogg": write_music_cut_short}, status=1,
             err=[re.compile(r"music: \S+/music/music\.ogg is cut short at ([0-9.]+) s \(its last page lacks the "
                             r"end-of-stream mark\): the render-out ends there$")],
             out_has=ended_after_audio_page(1)),
        Slip("music_at_22050_hz_mono_lasts_its_own_length", MUSIC, script=end_script(60),
             files={"music/music.ogg": music_of(3, 22050, 1)}, out_has=" ended after 76 frames in "),
        Slip("music_at_48000_hz_stereo_lasts_its_own_length", MUSIC, script=end_script(60),
             files={"music/music.ogg": music_of(3, 48000, 2)}, out_has=" ended after 76 frames in "),
        # 1.7 s: the frame at 1.72 s is the first at or past its end.
        Slip("music_of_a_part_second_at_22050_hz_lasts_to_its_frame", MUSIC, script=end_script(60),
             files={"music/music.ogg": music_of(1.7, 22050, 1)}, out_has=" ended after 44 frames in "),
        # Two files joined, their parts at two rates: each plays at its own, 2 s + 2 s.
        Slip("music_in_two_parts_stereo_then_mono_lasts_both", MUSIC, script=end_script(60),
             files={"music/music.ogg": chained_music((2, 44100, 2), (2, 22050, 1))}, out_has=" ended after 101 frames in "),
        Slip("music_in_two_parts_mono_then_stereo_lasts_both", MUSIC, script=end_script(60),
             files={"music/music.ogg": chained_music((2, 22050, 1), (2, 44100, 2))}, out_has=" ended after 101 frames in "),
        # Two files joined, 2 s and 3 s at two rates, the second damaged where it begins: the
        # render-out ends with the first, short of the whole file's length.
        Slip("music_in_two_parts_the_second_damaged_ends_short_of_both", MUSIC, script=end_script(60),
             files={"music/music.ogg": chained_music((2, 44100, 2), (3, 22050, 1), last_without_audio_page=0)},
             status=1, err=[re.compile(r"music: \S+/music/music\.ogg cannot be decoded past 2\.00 s \(a gap in the data "
                                       r"\(OV_HOLE\)\): the render-out ends there, short of the music's 5\.00 s$")],
             out_has=" ended after 51 frames in "),
        Slip("music_of_two_files_of_one_encoder_joined_ends_short_of_both", MUSIC, script=end_script(60),
             files={"music/music.ogg": chained_music((2, 44100, 2), (3, 22050, 1), one_serial=True)},
             status=1, err=[re.compile(r"music: \S+/music/music\.ogg cannot be decoded past 2\.00 s \(a gap in the data "
                                       r"\(OV_HOLE\)\); a second stream in it has the serial number of the first, as two "
                                       r"files of one encoder joined have: the render-out ends there, short of the "
                                       r"music's 5\.00 s$")],
             out_has=" ended after 51 frames in "),
        # Its first audio page damaged: the decoder starts later without a word.
        Slip("music_with_its_first_audio_page_damaged", MUSIC, script=end_script(60),
             files={"music/music.ogg": write_music_with_its_first_audio_page_damaged}, status=1,
             err=[re.compile(r"music: \S+/music/music\.ogg lacks its first 0\.9[0-9] s \(its first audio page is "
                             r"damaged\): a render-out needs the whole music; no frames written$")],
             after={"out/frame00001.jpg": None}),
        Slip("music_with_its_first_audio_page_damaged_played_live", MUSIC + "\nrenderOut false",
             files={"music/music.ogg": write_music_with_its_first_audio_page_damaged},
             err=[re.compile(r"music: \S+/music/music\.ogg lacks its first 0\.9[0-9] s \(its first audio page is "
                             r"damaged\); silence in their place keeps the music in time with the picture$")]),
        # Something else where the music belongs.
        Slip("music_file_that_is_a_folder", MUSIC, files={"music/music.ogg": folder}, status=1,
             err=["music: {work}/music/music.ogg is a folder, not a file"]),
        Slip("music_file_that_cannot_be_read", MUSIC, files={"music/music.ogg": loop}, status=1,
             err=["music: {work}/music/music.ogg cannot be read (Too many levels of symbolic links)"]),
        # Played live, what cannot be played is silence and the clock runs: the script's end comes.
        Slip("music_that_is_a_wav_file_played_live", MUSIC + "\nrenderOut false", files={"music/music.ogg": write_wav},
             err=["music: {work}/music/music.ogg is a WAV sound, not Ogg Vorbis; the music plays "
                  "as silence"], out_has="music {work}/music/music.ogg (played as silence), no render-out"),
        Slip("music_with_a_gap_played_live", MUSIC + "\nrenderOut false", files={"music/music.ogg": write_music_with_a_gap},
             err=[re.compile(r"music: \S+/music/music\.ogg cannot be decoded past [0-9.]+ s \(a gap "
                             r"in the data \(OV_HOLE\)\); silence from there$")]),
    ],
    # -- the command line and scenes --------------------------------------------------------
    "command_line": [
        # No run: the last run's log (a crash's backtrace) stays as it is.
        Slip("help", args=["--help"], out_starts="usage: demo [SCENE]\n", kept_log=True),
        Slip("version_asked_for", args=["--version"], status=1, kept_log=True,
             err=["command line: --version is no option (demo --help says what is)"]),
        Slip("an_option_it_does_not_have", args=["-v"], status=1, kept_log=True,
             err=["command line: -v is no option (demo --help says what is)"]),
        Slip("scene_path_of_a_folder", VIEWER, base="", args=["{work}/scenes"], files={"scenes": folder}, status=1,
             err=["command line: {work}/scenes is a folder, not a scene file (.wrl or .qvn)"]),
        Slip("scene_path_of_another_file", VIEWER, base="", args=["{work}/notes.txt"], files={"notes.txt": "a note\n"},
             status=1, err=["command line: {work}/notes.txt is not a scene file: the program shows a VRML 97 "
                            "scene (.wrl) or a scene cache (.qvn)"]),
        Slip("scene_path_unreadable", VIEWER, base="", args=["{work}/scenes/box.wrl"], files={"scenes/box.wrl": loop},
             status=1, err=["command line: {work}/scenes/box.wrl cannot be read (Too many levels of symbolic links)"]),
        Slip("two_scene_paths", VIEWER, base="", args=["{work}/my", "scene.wrl"], status=1, kept_log=True,
             err=["command line: 2 paths given ({work}/my scene.wrl); the program shows one scene (a path with blanks "
                  "goes in quotation marks)"]),
        Slip("scene_in_a_mode_that_shows_none", args=["{work}/scenes/box.wrl"],
             files={"scenes/box.wrl": USE_OF_NOTHING.replace("%s", "\n")},
             err=["command line: {work}/scenes/box.wrl is not shown: mode 8 (remix) shows no scene named on the "
                  "command line"]),
        # Read as its text: its warning names the line.
        Slip("gzip_compressed_scene_is_read", own=["scenes"], script="= loadScene ( 0 , &packed )\n" +
             end_script(0.2), files={"scenes/Packed.wrl": gzip.compress(USE_OF_NOTHING.replace("%s", "\n").encode())},
             err=["VrmlImport::buildShape - geometry USE of a name no face set bears:Nowhere, line 4 of "
                  "{work}/scenes/Packed.wrl"]),
        Slip("compressed_scene_under_another_name", VIEWER, base="", args=["{work}/scenes/box.wrz"],
             files={"scenes/box.wrz": gzip.compress(USE_OF_NOTHING.replace("%s", "\n").encode())}, status=1,
             err=["command line: {work}/scenes/box.wrz is compressed under a name the program does not read; name it "
                  ".wrl, which is read compressed too"]),
        # Asked for in lower case, named as it is on disk, with the line whatever ends the lines.
        Slip("scene_warning_with_crlf_lines", own=["scenes"], script="= loadScene ( 0 , &myscene )\n" +
             end_script(0.2), files={"scenes/MyScene.wrl": USE_OF_NOTHING.replace("%s", "\r\n")},
             err=["VrmlImport::buildShape - geometry USE of a name no face set bears:Nowhere, line 4 of "
                  "{work}/scenes/MyScene.wrl"]),
        Slip("scene_warning_with_cr_lines", own=["scenes"], script="= loadScene ( 0 , &myscene )\n" +
             end_script(0.2), files={"scenes/MyScene.wrl": USE_OF_NOTHING.replace("%s", "\r")},
             err=["VrmlImport::buildShape - geometry USE of a name no face set bears:Nowhere, line 4 of "
                  "{work}/scenes/MyScene.wrl"]),
        # One line for the USE, none for the faces that lack its list.
        Slip("points_a_use_of_nothing", own=["scenes"], script="= loadScene ( 0 , &faces )\n" + end_script(0.2),
             files={"scenes/Faces.wrl": FACE_SET_USE % ("USE Nowhere", OWN_TEXTURE_POINTS)},
             err=["VrmlImport::readSectionUse - USE of a name no node bears:Nowhere, line 3 of "
                  "{work}/scenes/Faces.wrl"]),
        Slip("texture_points_a_use_of_nothing", own=["scenes"], script="= loadScene ( 0 , &faces )\n" +
             end_script(0.2), files={"scenes/Faces.wrl": FACE_SET_USE % (OWN_POINTS, "USE Nowhere")},
             err=["VrmlImport::readSectionUse - USE of a name no node bears:Nowhere, line 4 of "
                  "{work}/scenes/Faces.wrl"]),
        # -- scenes that are no VRML text, and their caches --
        # Never cached: once the real scene is saved under that name, it shows.
        Slip("picture_renamed_as_a_scene", VIEWER + "\n" + CACHED, base="", args=["{work}/scenes/pic.wrl"], env=FRAMES,
             files={"scenes/pic.wrl": lambda path: copy_data(path, "textures", "checker.jpg"), "cache": folder}, status=1,
             err=["VrmlImport::loadVrml - {work}/scenes/pic.wrl is a JPEG picture, not a VRML 97 scene"],
             after={"cache/pic.qvn": None}),
        Slip("scene_cache_renamed_as_the_scene", VIEWER + "\n" + CACHED + '\nloadedObject "pic"', base="", own=["scenes"],
             env=FRAMES, files={"scenes/pic.wrl": zlib.compress(TEXTURED_SCENE.encode()), "cache": folder},
             status=1, err=["VrmlImport::loadVrml - {work}/scenes/pic.wrl is zlib-packed data (as a scene cache .qvn "
                            "is), not a VRML 97 scene"], after={"cache/pic.qvn": None}),
        Slip("scene_saved_as_utf16", CACHED, own=["scenes"], script="= loadScene ( 0 , &wide )\n" + end_script(0.2),
             files={"scenes/wide.wrl": TEXTURED_SCENE.replace("%s", "checker.jpg").encode("utf-16"), "cache": folder},
             status=1,
             err=["VrmlImport::loadVrml - {work}/scenes/wide.wrl is UTF-16 text, not a VRML 97 scene, which is "
                  "UTF-8: save it as UTF-8"], after={"cache/wide.qvn": None}),
        Slip("word_for_a_number_in_a_scene", CACHED, own=["scenes"], script="= loadScene ( 0 , &box )\n" +
             end_script(0.2), files={"scenes/box.wrl": TEXTURED_SCENE.replace("%s", "checker.jpg").replace(
                 "position 0 0 60", "position 0 0 sixty"), "cache": folder},
             err=["VrmlImport::readFloat - position: sixty is not a number; taken as 0, line 18 of "
                  "{work}/scenes/box.wrl"], after={"cache/box.qvn": None}),
        # The VRML file takes the damaged cache's place, and a whole cache is written.
        Slip("damaged_cache_beside_its_scene", CACHED, own=["scenes"], script="= loadScene ( 0 , &box )\n" +
             end_script(0.2), files={"scenes/box.wrl": TEXTURED_SCENE.replace("%s", "checker.jpg"),
                                     "cache/box.qvn": bytes(300)},
             err=["MeshContainer::import - damaged scene cache {work}/cache/box.qvn replaced: the scene is read from "
                  "{work}/scenes/box.wrl and cached anew"], after={"cache/box.qvn": b"\x78"}),
        Slip("damaged_cache_without_its_scene", CACHED, script="= loadScene ( 0 , &gone )\n" + end_script(0.2),
             files={"cache/gone.qvn": zlib.compress(bytes(range(256)) * 16)[:200]}, status=1,
             err=["MeshContainer::import - damaged scene cache: {work}/cache/gone.qvn, and no "
                  "{work}/data/vrml/gone.wrl to read the scene from instead: restore that VRML file (or the cache "
                  "from a copy), or delete the cache"]),
    ],
    # -- the remix's action script ----------------------------------------------------------
    "script": [
        Slip("missing_scene_names_the_scripts_line", script="= loadScene ( 0 , &nosuch )\n" + end_script(0.2),
             status=1,
             err=['RM_Object::loadObjectIntern - Object not found:nosuch, looked for as {work}/data/vrml/nosuch.wrl '
                  '(vrmlPath "data/vrml/") and {work}/data/objects/nosuch.qvn (objectPath "data/objects/") by '
                  "remix.txt line 1: loadScene"]),
        Slip("parameter_too_few", script="0.0 0.1 animateFov ( 45 )\n" + end_script(0.2),
             err=["remix.txt line 1: animateFov: parameter 2 missing (1 given); taken as 0"]),
        Slip("text_where_a_number_belongs", script="0.0 0.1 setCamera ( &zero , 1 )\n" + end_script(0.2),
             err=["remix.txt line 1: setCamera: parameter 1: &zero is not a number; taken as 0"]),
        Slip("word_where_a_number_belongs", script="0.0 0.1 animateFov ( 45 sixty )\n" + end_script(0.2),
             err=["remix.txt line 1: animateFov: sixty is not a number; taken as 0"]),
        Slip("forgotten_opening_bracket", script="0.0 0.1 animateFov 45 60 )\n" + end_script(0.2),
             err=['remix.txt line 1: animateFov: "(" expected, "45" found; the command is left '
                  'out']),
        Slip("forgotten_closing_bracket", script="0.0 0.1 animateFov ( 45 60\n" + end_script(0.2).split("\n", 1)[1],
             err=['remix.txt line 1: animateFov: no ")" at the line\'s end; the command ends '
                  'there']),
        Slip("command_name_in_another_case", script="0.0 0.1 animatefov ( 45 60 )\n" + end_script(0.2),
             err=["remix.txt line 1: animatefov: no such command, it does nothing; did you mean "
                  "animateFov?"]),
        Slip("commands_out_of_order", script="0.1 0.1 animateFov ( 45 60 )\n0.0 0.2 end ( )\n",
             err=["remix.txt line 2: end: starts at 0 s, before the 0.1 s of line 1 above "
                  "it, and waits for that one: commands run in the order they are written"]),
        # Its first line a comment, as the script's author wrote it.
        Slip("script_byte_order_mark_read_past", script="\ufeff" + end_script(0.2)),
    ],
    # -- the presentation's texts and timing script -----------------------------------------
    "presentation": [
        Slip("text_without_its_closing_quote", base=PRESENTATION, env=PRESENTATION_END, status=1,
             files={"misc/texte.txt": 'Sign01 {\n  "HELLO 0 2 0\n  "WORLD 2" 5 1.5 0\n}\n'},
             err=['texte.txt line 2: Sign01: "HELLO 0 2 0 has no closing quotation mark on its line']),
        Slip("text_in_letters_the_font_lacks", base=PRESENTATION, env=PRESENTATION_END,
             files={"misc/texte.txt": 'Sign01 {\n  "hello, w\u00f6rld" 0 2 0\n}\n'},
             err=['texte.txt line 2: Sign01: "hello, w\u00f6rld": the font has no h, e, l, o, w, \u00f6, r, d; they '
                  'are left blank']),
        Slip("text_time_with_a_decimal_comma", base=PRESENTATION, env=PRESENTATION_END,
             files={"misc/texte.txt": 'Sign01 {\n  "HELLO" 0 2,5 0\n}\n'},
             err=['texte.txt line 2: Sign01: roll duration 2,5 is not a number (a decimal point is written "."); '
                  'taken as 2']),
        Slip("text_time_written_as_a_word", base=PRESENTATION, env=PRESENTATION_END,
             files={"misc/texte.txt": 'Sign01 {\n  "HELLO" zero 2 0\n}\n'},
             err=["texte.txt line 2: Sign01: start time zero is not a number; taken as 0"]),
        Slip("text_block_on_no_object", base=PRESENTATION, env=PRESENTATION_END,
             files={"misc/texte.txt": 'Sign03 {\n  "HELLO" 0 2 0\n}\n'},
             err=["texte.txt line 1: Sign03 is no object of the scene presentScene, its texts are shown nowhere; did "
                  "you mean Sign01?"]),
        Slip("text_block_without_its_closing_brace", base=PRESENTATION, env=PRESENTATION_END,
             files={"misc/texte.txt": 'Sign01 {\n  "HELLO" 0 2 0\nSign02 {\n  "ROLL IN" 0 1 0\n}\n'},
             err=['texte.txt line 1: Sign01: no "}}" before the block Sign02 on line 3; the block ends there']),
        Slip("texts_in_utf16", base=PRESENTATION, env=PRESENTATION_END, status=1,
             files={"misc/texte.txt": 'Sign01 { "HELLO" 0 2 0 }\n'.encode("utf-16")},
             err=["TextObjects::read - {work}/misc/texte.txt is in UTF-16; the program reads its texts as ASCII or "
                  "UTF-8"]),
        Slip("event_word_with_a_letter_too_many", base=PRESENTATION, env=PRESENTATION_END,
             files={"misc/script.txt": "0 camm = Camera01\n30 end\n"},
             err=["script.txt line 1: camm is no event word; taken as cam, the word it holds"]),
        Slip("event_word_misspelt", base=PRESENTATION, env=PRESENTATION_END, status=1,
             files={"misc/script.txt": "0 cam = Camera01\n3 txet color 1 0.8 0.2\n30 end\n"},
             err=["script.txt line 2: txet is no event word; did you mean text?"]),
        Slip("event_time_written_as_a_word", base=PRESENTATION, env=PRESENTATION_END,
             files={"misc/script.txt": "two cam = Camera01\n30 end\n"},
             err=["script.txt line 1: time two is not a number; taken as 0"]),
        Slip("texts_file_that_is_a_folder", base=PRESENTATION, env=PRESENTATION_END, status=1,
             files={"misc/texte.txt": folder}, err=["TextObjects::read - {work}/misc/texte.txt is a folder, not a file"]),
        Slip("timing_script_that_cannot_be_read", base=PRESENTATION, env=PRESENTATION_END, status=1,
             files={"misc/script.txt": loop},
             err=["TimingScriptFile::read - {work}/misc/script.txt cannot be read (Too many levels of symbolic links)"]),
    ],
}


# -- numbers a key cannot hold, a word too many, a file cut short, DEMO_FRAMES, a scene given
#    beside an unquoted loadedObject, a script's decimal comma and lost end, and a program
#    folder the program cannot write ---------------------------------------------------------

def cut_after(word):
    """demo.cfg cut short right after word, as a copy broken off mid-file is."""
    return config_of(lambda own: own[:own.index(word) + len(word)])


SLIPS["config"] += [
    Slip("number_beyond_what_the_key_holds", "screenWidth 1e999", status=1,
         err=["demo.cfg line 1: screenWidth 1e999 is above 2147483647; taken as 2147483647",
              re.compile(r"Couldn't create main window of 2147483647 x 480 \(screenWidth, screenHeight\): \S.*")]),
    Slip("float_beyond_what_the_key_holds", "ObjectBright 1e999",
         err=["demo.cfg line 1: ObjectBright 1e999 is above 3.40282e+38; taken as 3.40282e+38"]),
    Slip("fraction_for_a_whole_number", "screenWidth 640.5\nframeRate 25.5",
         err=["demo.cfg line 1: screenWidth 640.5 is not a whole number; taken as 640",
              "demo.cfg line 2: frameRate 25.5 is not a whole number; taken as 25"]),
    Slip("a_word_too_many", "mode 8 4", err=["demo.cfg line 1: mode 8 4: the extra word 4 is ignored; taken as mode 8"]),
    # The viewer's file broken off after the sky box's key: its value and every key below it lost.
    Slip("file_cut_short", VIEWER, base="", config=cut_after(b"\nskyBoxFileName"), status=1,
         err=[re.compile(r"demo\.cfg line \d+: skyBoxFileName has no value; ignored$"),
              "Image::loadJPG - no file name: skyBoxFileName is not set in demo.cfg"]),
]

SLIPS["command_line"] += [
    # The viewer runs until it is ended: DEMO_FRAMES ends it.
    Slip("unquoted_loaded_object_beside_a_scene", VIEWER + "\nloadedObject viewerScene", base="",
         args=["{work}/scenes/box.wrl"], files={"scenes/box.wrl": TEXTURED_SCENE % "checker.jpg"},
         env={"DEMO_FRAMES": "3"},
         err=["demo.cfg line 4: loadedObject viewerScene is not in quotation marks; the command line's scene "
              "{work}/scenes/box.wrl takes its place"]),
    Slip("demo_frames_not_a_whole_number", env={"DEMO_FRAMES": "2.5"},
         err=["DEMO_FRAMES=2.5 is not a whole number; taken as 2"]),
    Slip("demo_frames_beyond_what_it_holds", env={"DEMO_FRAMES": "99999999999"},
         err=["DEMO_FRAMES=99999999999 is above 2147483647; taken as 2147483647"]),
]

SLIPS["script"] += [
    # The sample script's last line written with decimal commas: the end is kept, at 9 s.
    Slip("decimal_comma_in_a_start", script="9,5 0,5 end ( )\n",
         err=['remix.txt line 1: end: 9,5 is not a number (a decimal point is written "."); taken as 9']),
    # Without its end the render-out ends with the music: DEMO_FRAMES keeps the case short.
    Slip("script_without_its_end", script="0.0 0.1 animateFov ( 45 60 )\n", env={"DEMO_FRAMES": "3"},
         err=["remix.txt: no end command, so the run has no end of its own; the render-out ends at the music's "
              "end"]),
]

SLIPS["files"] += [
    # A program folder the program cannot write, as it stands whoever runs the test (root
    # writes a read-only folder): demo.log a link (never followed), the caches' folder missing.
    # One line for each cause, not one for each write.
    Slip("program_folder_that_cannot_be_written", 'objectPath "nosuch/"',
         config=config_of(lambda own: own.replace(b"generateQVN false", b"generateQVN true")),
         files={"demo.log": loop}, logged=False,
         script="= loadScene ( 0 , &fxStage )\n= loadScene ( 1 , &fxProp )\n" + end_script(0.2),
         err=["Debug::openProgramLog - cannot write {work}/demo.log (Too many levels of symbolic links); the debug "
              "output is not kept (DEMO_VERBOSE=1 shows it on stderr)",
              'RM_Object::loadObjectIntern - scene caches cannot be saved in {work}/nosuch/ (objectPath "nosuch/"): '
              "opening its folder failed: No such file or directory; the scenes are read from their VRML files"]),
]


# -- the timing script's values left out, a text block's name given twice, a quotation mark
#    inside a text, a file without fastStart, a second text after a key's value, an empty
#    path or DEMO_FRAMES, a negative duration ---------------------------------------------

SLIPS["presentation"] += [
    # The event is kept with what was taken, and the next one is read as written.
    Slip("color_with_a_number_left_out_before_its_time", base=PRESENTATION, env=PRESENTATION_END,
         files={"misc/script.txt": "0 cam = Camera01\n4 fog color 0.735 0.661 time 1\n"
                                   "5 ambientLight 1 1 1 time 0.5 Box01\n30 end\n"},
         err=["script.txt line 2: fog color: blue is missing; taken as 0"]),
    Slip("ambient_light_without_its_object", base=PRESENTATION, env=PRESENTATION_END,
         files={"misc/script.txt": "5 ambientLight 1 1 1 time 0.5\n6 fog plane 60 time 2\n30 end\n"},
         err=["script.txt line 1: ambientLight: the object's name is missing; taken as none"]),
    Slip("text_block_name_used_twice", base=PRESENTATION, env=PRESENTATION_END,
         files={"misc/texte.txt": 'Sign01 {\n  "HELLO" 0 2 0\n}\nSign02 {\n  "ROLL IN" 0 1 0\n}\nSign01 {\n'
                                  '  "AGAIN" 5 1 0\n}\n'},
         err=["texte.txt line 7: Sign01 names a block again (also on line 1); the texts of line 7 are shown, those of "
              "line 1 nowhere"]),
    Slip("quotation_mark_inside_a_text", base=PRESENTATION, env=PRESENTATION_END,
         files={"misc/texte.txt": 'Sign01 {\n  "SAY "HI"" 0 2 0\n}\n'},
         err=['texte.txt line 2: Sign01: "SAY "HI"": a text cannot hold a quotation mark (it ends the text); taken as '
              '"SAY HI"']),
]

SLIPS["config"] += [
    # Written without fastStart: nothing was asked of a dialog, so nothing is said of one.
    Slip("file_without_fast_start",
         config=config_of(lambda own: b"".join(line for line in own.splitlines(True)
                                               if not line.startswith(b"fastStart")))),
    Slip("second_text_after_a_value", 'loadedObject "gameScene" "viewerScene"', base="mode 4\nrenderOut false",
         env=FRAMES, err=['demo.cfg line 1: loadedObject "gameScene" "viewerScene": the extra word "viewerScene" is '
                          'ignored; taken as loadedObject "gameScene"']),
]

SLIPS["command_line"] += [
    # "$SCENE" of a variable never set, and DEMO_FRAMES= of one never filled in.
    Slip("empty_scene_path", args=[""],
         err=['command line: an empty path ("") names no scene; the run goes on as without one']),
    Slip("demo_frames_set_but_empty", env={"DEMO_FRAMES": ""},
         err=["DEMO_FRAMES= is set but empty; the run has no frame limit"]),
]

SLIPS["script"] += [
    Slip("negative_duration", script="0.0 -2.0 animateFov ( 45 60 )\n" + end_script(0.2),
         err=["remix.txt line 1: animateFov: duration -2.0 is below 0: the command ends before it starts"]),
]


# Folders made ones the program may not write; unlocked after each case.
LOCKED = []


def in_a_locked_folder(content):
    """Writes content, then makes its folder one the program may not write, whoever runs the
    test: immutable (chattr +i) for root, whom permissions do not stop, read-only otherwise.
    Where neither holds the folder, the case cannot be made: it is skipped."""
    def write(path):
        with open(path, "wb") as f:
            f.write(content)
        folder = os.path.dirname(path)
        LOCKED.append(folder)
        try:
            immutable = subprocess.run(["chattr", "+i", folder], capture_output=True).returncode == 0
        except OSError:
            immutable = False
        if not immutable:
            os.chmod(folder, 0o555)
        probe = os.path.join(folder, "probe")
        try:
            os.close(os.open(probe, os.O_CREAT | os.O_EXCL | os.O_WRONLY))
        except OSError:
            return
        os.remove(probe)
        raise unittest.SkipTest("no folder here that the program may not write")
    return write


def unlock_folders():
    while LOCKED:
        folder = LOCKED.pop()
        try:
            subprocess.run(["chattr", "-i", folder], capture_output=True)
        except OSError:
            pass
        os.chmod(folder, 0o755)


def big_scene(path):
    """A scene whose cache passes the packed file's 20 MB: 40 shapes sharing one Coordinate
    node of 60,000 points (each face set holds its own copy of the points), written in a
    moment. Each shape draws one triangle."""
    points = ", ".join("%d %d %d" % (i % 7, i % 5, -(i % 3)) for i in range(60000))
    shapes = ["Shape { geometry IndexedFaceSet { coord DEF Points Coordinate { point [ %s ] } "
              "coordIndex [ 0 1 2 -1 ] } }" % points]
    shapes += ["Shape { geometry IndexedFaceSet { coord USE Points coordIndex [ 0 1 2 -1 ] } }"] * 39
    with open(path, "w") as f:
        f.write("#VRML V2.0 utf8\nDEF Camera01 Viewpoint { position 0 0 60 }\n"
                "DEF Big Transform { children [\n%s\n] }\n" % "\n".join(shapes))


# The bundled box, its second point beyond what a float holds, or its transform moved with a
# decimal comma.
BOX_BEYOND_A_FLOAT = TEXTURED_SCENE.replace("%s", "checker.jpg").replace(
    ", 10 -10 0,", ", 1E+400 -10 0,")
BOX_WITH_A_DECIMAL_COMMA = TEXTURED_SCENE.replace("%s", "checker.jpg").replace(
    "DEF Box01 Transform {\n", "DEF Box01 Transform {\n  translation 0,5 1 2\n")

SLIPS["command_line"] += [
    # Shown from its file, with one line, however large; no cache is left.
    Slip("scene_too_large_for_its_cache", VIEWER + "\n" + CACHED, base="", args=["{work}/scenes/big.wrl"],
         env=FRAMES, files={"scenes/big.wrl": big_scene, "cache": folder},
         err=[re.compile(r"^RM_Object::loadObjectIntern - \S+/scenes/big\.wrl is not cached: its scene cache would "
                         r"hold \d{8} bytes, more than the 20971520 a scene cache may hold \(MAX_DECOMPRESSED_FILE, 20 "
                         r"MB\); the scene is read from this file on every run$")],
         out_has=" ended after 3 frames in ", after={"cache/big.qvn": None}),
    Slip("number_beyond_a_float_in_a_scene", CACHED, own=["scenes"], script="= loadScene ( 0 , &box )\n" +
         end_script(0.2), files={"scenes/box.wrl": BOX_BEYOND_A_FLOAT, "cache": folder},
         err=["VrmlImport::readFloat - point: 1E+400 is above 3.40282e+38; taken as 3.40282e+38, line 10 of "
              "{work}/scenes/box.wrl"], after={"cache/box.qvn": None}),
    Slip("decimal_comma_in_a_scene", CACHED, own=["scenes"], script="= loadScene ( 0 , &box )\n" +
         end_script(0.2), files={"scenes/box.wrl": BOX_WITH_A_DECIMAL_COMMA, "cache": folder},
         err=['VrmlImport::parse - translation: 2 stands where a field name belongs, after the field\'s value (0,5 '
              'is read as the two numbers 0 and 5: a decimal point is written "."); passed over, line 3 of '
              "{work}/scenes/box.wrl"], after={"cache/box.qvn": None}),
    # Kept, and said so on every run: the folder is not the program's to change. Root, whom
    # permissions do not stop, meets an immutable folder.
    Slip("damaged_cache_in_a_folder_that_cannot_be_written", CACHED, own=["scenes"],
         script="= loadScene ( 0 , &box )\n" + end_script(0.2),
         files={"scenes/box.wrl": TEXTURED_SCENE.replace("%s", "checker.jpg"),
                "cache/box.qvn": in_a_locked_folder(bytes(300))},
         err=[re.compile(r"^MeshContainer::import - damaged scene cache \S+/cache/box\.qvn kept, as its folder cannot "
                         r"be written \((Operation not permitted|Permission denied)\): the scene is read from "
                         r"\S+/scenes/box\.wrl$"),
              # The remix's other scenes, whose caches go there too.
              re.compile(r"^RM_Object::loadObjectIntern - scene caches cannot be saved in \S+/cache/ \(objectPath "
                         r"\"cache/\"\): creating the temporary file failed: (Operation not permitted|Permission "
                         r"denied); the scenes are read from their VRML files$")],
         after={"cache/box.qvn": bytes(300)}),
    # The user's own files, named as what they are, and left as they are.
    Slip("picture_given_as_a_scene_cache", VIEWER, base="", args=["{work}/pics/pic.qvn"], env=FRAMES,
         files={"pics/pic.qvn": lambda path: copy_data(path, "textures", "checker.jpg")}, status=1,
         err=["MeshContainer::import - {work}/pics/pic.qvn is a JPEG picture, not a scene cache, and there is no "
              "{work}/data/vrml/pic.wrl to read the scene from"], after={"pics/pic.qvn": b"\xff\xd8\xff"}),
    Slip("picture_under_a_scene_caches_name", CACHED, own=["scenes"], script="= loadScene ( 0 , &box )\n" +
         end_script(0.2), files={"scenes/box.wrl": TEXTURED_SCENE.replace("%s", "checker.jpg"),
                                 "cache/box.qvn": lambda path: copy_data(path, "textures", "checker.jpg")},
         err=["MeshContainer::import - {work}/cache/box.qvn is a JPEG picture, not a scene cache: the scene is read "
              "from {work}/scenes/box.wrl, and no cache is written in its place"],
         after={"cache/box.qvn": b"\xff\xd8\xff"}),
    # The file to restore, spelled as demo.cfg names the scene (the data set's viewerScene.wrl).
    Slip("damaged_cache_of_a_scene_that_is_gone", VIEWER + '\nloadedObject "viewerScene"\nobjectPath "cache/"\n'
         'vrmlPath "scenes/"', base="", env=FRAMES, files={"cache/viewerscene.qvn": bytes(300), "scenes": folder},
         status=1, err=["MeshContainer::import - damaged scene cache: {work}/cache/viewerscene.qvn, and no "
                        "{work}/scenes/viewerScene.wrl to read the scene from instead: restore that VRML file (or "
                        "the cache from a copy), or delete the cache"]),
]

# The bundled box, as a scene named on the command line.
BOX = TEXTURED_SCENE % "checker.jpg"

SLIPS["command_line"] += [
    # The scene's name goes up to the file name's last dot, and its cache follows that name.
    Slip("scene_named_with_dots", VIEWER + "\n" + CACHED, base="", args=["{work}/scenes/room.v2.wrl"], env=FRAMES,
         files={"scenes/room.v2.wrl": BOX, "cache": folder}, out_has=" ended after 3 frames in ",
         after={"cache/room.v2.qvn": b"\x78", "cache/room.qvn": None}),
    # Beside another scene's cache under the name's first part, this scene shows (its own line).
    Slip("scene_named_with_dots_beside_the_cache_of_its_first_part", VIEWER + "\n" + CACHED, base="",
         args=["{work}/scenes/room.v2.wrl"], env=FRAMES,
         files={"scenes/room.v2.wrl": USE_OF_NOTHING.replace("%s", "\n"), "cache/room.qvn": scene_cache_of(BOX)},
         err=["VrmlImport::buildShape - geometry USE of a name no face set bears:Nowhere, line 4 of "
              "{work}/scenes/room.v2.wrl"], after={"cache/room.v2.qvn": None}),
    Slip("scene_cache_named_with_dots_beside_the_cache_of_its_first_part", VIEWER, base="",
         args=["{work}/pics/room.v2.qvn"], env=FRAMES,
         files={"pics/room.v2.qvn": bytes(300), "pics/room.qvn": scene_cache_of(BOX)}, status=1,
         err=["MeshContainer::import - damaged scene cache: {work}/pics/room.v2.qvn, and no "
              "{work}/data/vrml/room.v2.wrl to read the scene from instead: restore that VRML file (or the cache "
              "from a copy), or delete the cache"]),
    # A folder's dots are the folder's; a hidden file's leading dot is its name's.
    Slip("scene_in_a_folder_with_a_dot", VIEWER + "\n" + CACHED, base="", args=["{work}/my.scenes/room.wrl"],
         env=FRAMES, files={"my.scenes/room.wrl": BOX, "cache": folder}, after={"cache/room.qvn": b"\x78"}),
    Slip("hidden_scene_file", VIEWER + "\n" + CACHED, base="", args=["{work}/scenes/.room.wrl"], env=FRAMES,
         files={"scenes/.room.wrl": BOX, "cache": folder}, after={"cache/.room.qvn": b"\x78"}),
    # A name demo.cfg gives is the whole name, dots and all.
    Slip("configured_scene_named_with_dots", VIEWER + "\n" + CACHED + '\nloadedObject "room.v2"', base="",
         own=["scenes"], env=FRAMES, files={"scenes/room.v2.wrl": BOX, "cache": folder},
         after={"cache/room.v2.qvn": b"\x78"}),
]


def display_of_no_server():
    """An X display no server holds here (no lock, no socket, no abstract socket): far above the
    numbers the tests' own servers take (Xorg's -displayfd the lowest free, xvfb-run -a from 99)."""
    try:
        with open("/proc/net/unix") as f:
            sockets = f.read()
    except OSError:
        sockets = ""
    for number in range(4000, 5000):
        socket = "/tmp/.X11-unix/X%d" % number
        if not os.path.exists("/tmp/.X%d-lock" % number) and not os.path.exists(socket) and \
                not re.search(r"@%s$" % re.escape(socket), sockets, re.M):
            return ":%d" % number
    return None


NO_SERVER = display_of_no_server()
# DISPLAY left naming a display nobody serves (a closed ssh session's, one kept by sudo), and
# no other: no video driver named, no Wayland display or session folder.
DISPLAY_OF_NO_SERVER = {"DISPLAY": NO_SERVER, "SDL_VIDEODRIVER": None, "WAYLAND_DISPLAY": None,
                        "WAYLAND_SOCKET": None, "XDG_RUNTIME_DIR": None}
DID_NOT_OPEN = ("Video - the display %s (DISPLAY) did not open; the run goes on offscreen, as where there is no "
                "display" % NO_SERVER)

# Said once, then the run is a headless one: nothing waits for a dialog or a box nobody sees.
SLIPS["config"] += [
    Slip("setup_dialog_on_a_display_that_did_not_open", "fastStart false", env=DISPLAY_OF_NO_SERVER,
         err=[DID_NOT_OPEN, "demo.cfg line 1: fastStart false asks for the setup dialog, which no display can show "
                            "here; started with demo.cfg's choices, as fastStart true does"]),
    Slip("full_screen_on_a_display_that_did_not_open", "fullScreen true", env=DISPLAY_OF_NO_SERVER,
         err=[DID_NOT_OPEN, "demo.cfg line 1: fullScreen true, but there is no screen to fill here; started in a "
                            "window of 640 x 480"]),
]
SLIPS["files"] += [
    Slip("missing_music_on_a_display_that_did_not_open", 'musicFileName "nosuch"', env=DISPLAY_OF_NO_SERVER,
         status=1, err=[DID_NOT_OPEN, 'SoundSystem::setMP3Source - file not found:nosuch, looked for as '
                                      '{work}/data/music/nosuch.ogg (musicPath "data/music/")']),
]


def copy_data(path, folder, name):
    with open(os.path.join(TREE, "data", folder, name), "rb") as f:
        whole = f.read()
    with open(path, "wb") as f:
        f.write(whole)


def write_cut_jpeg(path):
    with open(os.path.join(TREE, "data", "textures", "checker.jpg"), "rb") as f:
        whole = f.read()
    with open(path, "wb") as f:
        f.write(whole[:len(whole) // 2])


class DemoSlips(DemoRunFixture):
    # A folder of the case's own: its key and the data set's folder it links to.
    OWN = {"textures": ("texturePath", "textures"), "scenes": ("vrmlPath", "vrml")}

    def tearDown(self):
        unlock_folders()
        super().tearDown()

    def make(self, path, content):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        # Never written through a link into the data set.
        if os.path.lexists(path):
            os.remove(path)
        if callable(content):
            content(path)
        else:
            with open(path, "wb") as f:
                f.write(content if isinstance(content, bytes) else content.encode())

    def run_slip(self, slip):
        if slip.env is DISPLAY_OF_NO_SERVER and NO_SERVER is None:
            self.skipTest("no free X display number here")
        given = {self.key_of(line) for line in slip.keys.splitlines()}
        base = [line for line in slip.base.splitlines() if self.key_of(line) not in given]
        keys = "\n".join(([slip.keys] if slip.keys else []) + base)
        for own in slip.own:
            key, data = self.OWN[own]
            keys += '\n%s "%s/"' % (key, own)
            os.mkdir(os.path.join(self.work, own))
            whole = os.path.join(os.path.abspath(TREE), "data", data)
            for name in os.listdir(whole):
                os.symlink(os.path.join(whole, name), os.path.join(self.work, own, name))
        self.configure(keys, slip.script)
        for path, content in slip.files.items():
            self.make(os.path.join(self.work, path), content)
        if slip.config is not None:
            path = os.path.join(self.work, "demo.cfg")
            with open(path, "rb") as f:
                own = f.read()
            slip.config(own, path)
        fill = {"work": self.work, "out": self.out}
        args = [arg.format(**fill) for arg in slip.args]
        older_log = os.path.join(self.work, "demo.log")
        if slip.kept_log:
            self.make(older_log, OLDER_LOG)
        status, out, err = self.run_demo(args=args, extra_env=slip.env)
        if slip.kept_log:
            with open(older_log, "rb") as f:
                self.assertEqual(f.read(), OLDER_LOG)
        lines = err.splitlines()
        self.assertEqual(status, slip.status, err)
        self.assertEqual(len(lines), len(slip.err), err)
        log = self.log() if slip.logged and os.path.exists(os.path.join(self.work, "demo.log")) else ""
        for line, expected in zip(lines, slip.err):
            if isinstance(expected, str):
                self.assertEqual(line, expected.format(**fill))
            else:
                self.assertRegex(line, expected)
            # The log beside the program holds it too.
            if slip.logged:
                self.assertIn(line + "\n", log)
        if slip.out_starts is not None:
            self.assertTrue(out.startswith(slip.out_starts), out)
        if slip.out_has is not None:
            self.assertIn(slip.out_has(self.work) if callable(slip.out_has) else slip.out_has.format(**fill), out)
        for path, starts in slip.after.items():
            where = os.path.join(self.work, path)
            if starts is None:
                self.assertFalse(os.path.exists(where), path)
            else:
                with open(where, "rb") as f:
                    self.assertTrue(f.read().startswith(starts), path)

    # -- every mode's ordinary run ----------------------------------------------------------

    def test_modes_an_ordinary_run_of_every_mode_prints_nothing_on_stderr(self):
        modes = ["mode 1", "mode 2", 'mode 4\nloadedObject "gameScene"', "mode 5",
                 'mode 6\nloadedObject "presentScene"', "mode 7", "mode 8\nrevision 2"]
        for keys in modes:
            with self.subTest(keys=keys):
                self.configure(keys + "\nrenderOut false")
                status, out, err = self.run_until_signalled(self.environment())
                self.assertIn(" started, ", out)
                self.assertEqual(status, 0, err)
                self.assertEqual(err, "")


def slip_test(slip):
    return lambda self: self.run_slip(slip)


for _part, _slips in SLIPS.items():
    for _slip in _slips:
        setattr(DemoSlips, "test_%s_%s" % (_part, _slip.name), slip_test(_slip))


if __name__ == "__main__":
    # A part alone: its tests' names begin with it.
    part = sys.argv[4:5]
    unittest.main(argv=sys.argv[:1] + (["-k", "test_%s_" % part[0]] if part else []), verbosity=2)
