#!/usr/bin/env python3
"""Renders a sound recipe (a .sound file) to an audio file with sox.

    make_sound.py [--sox PATH] RECIPE OUTPUT

OUTPUT ends in .mp3 (the game's format) or .wav. The recipe format is described in
docs/sound-recipes.md. Every sox call is an argument list built here from parsed numbers and
fixed words, run without a shell; nothing in a recipe reaches sox as text of its own.
"""

import math
import os
import re
import subprocess
import sys
import tempfile

# Every part is made at this fraction of full scale so that sums of many parts cannot clip
# inside sox; the final `gain -n` brings the mix back up to the recipe's peak.
HEADROOM = 1.0 / 16.0
# Room left after the content for reverb and echo tails (wrapped round by `loop fold`).
TAIL_SECONDS = 2.0
RATES = (8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000)
WAVES = ("sine", "triangle", "square", "sawtooth", "trapezium", "pluck")
NOISES = {"white": "whitenoise", "pink": "pinknoise", "brown": "brownnoise"}
CURVES = {"quarter": "q", "half": "h", "linear": "t", "log": "l", "parabola": "p"}
NOTE_STEPS = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
NOTE_RE = re.compile(r"^([A-Ga-g])(#|b)?(-?\d)$")
# sox's mp3 writer adds the LAME tag (encoder delay and padding, for gapless loops) only when
# encoding with a variable bit rate: V3, algorithm quality 2.
MP3_QUALITY = "-3.2"


class RecipeError(Exception):
    pass


class SoxError(Exception):
    pass


def fail(where, message):
    raise RecipeError(f"{where}: {message}")


# ---------------------------------------------------------------------------------- parsing


def number(where, text, what, low, high):
    try:
        value = float(text)
    except ValueError:
        fail(where, f"{what}: expected a number, got '{text}'")
    if not math.isfinite(value) or value < low or value > high:
        fail(where, f"{what}: {text} is outside {low:g}..{high:g}")
    return value


def numbers(where, text, what, count, low, high):
    parts = text.split(",")
    if len(parts) != count:
        fail(where, f"{what}: expected {count} numbers separated by commas, got '{text}'")
    return [number(where, p, what, low, high) for p in parts]


def note_hz(where, text):
    match = NOTE_RE.match(text)
    if not match:
        fail(where, f"'{text}' is not a note (like C4, F#5, Bb3)")
    letter, accidental, octave = match.groups()
    step = NOTE_STEPS[letter.upper()] + {"#": 1, "b": -1, None: 0}[accidental]
    return 440.0 * 2.0 ** ((step + 12 * (int(octave) - 4)) / 12.0)


def frequency(where, text):
    """A note name or a number of Hz."""
    if text and text[0].isalpha():
        return note_hz(where, text)
    return number(where, text, "frequency", 10, 20000)


def pitch(where, text):
    """A frequency or an exponential sweep `FROM/TO`; returns (from, to or None)."""
    if "/" in text:
        low, high = text.split("/", 1)
        return frequency(where, low), frequency(where, high)
    return frequency(where, text), None


# Effects that may follow a part, a voice or the master mix, in the order written.
def effect(where, key, value, length_samples, rate):
    if key == "lowpass":
        return ["lowpass", fmt(number(where, value, key, 20, rate / 2))]
    if key == "highpass":
        return ["highpass", fmt(number(where, value, key, 20, rate / 2))]
    if key == "bandpass":
        centre, width = numbers(where, value, key, 2, 1, rate / 2)
        return ["bandpass", fmt(centre), fmt(width) + "h"]
    if key == "bass":
        return ["bass", fmt(number(where, value, key, -30, 30))]
    if key == "treble":
        return ["treble", fmt(number(where, value, key, -30, 30))]
    if key == "tremolo":
        speed, depth = numbers(where, value, key, 2, 0.1, 100)
        return ["tremolo", fmt(speed), fmt(depth)]
    if key == "echo":
        delay, decay = numbers(where, value, key, 2, 0.001, 5)
        if decay >= 1:
            fail(where, "echo: the decay must be below 1")
        return ["echo", "0.8", "0.9", fmt(delay * 1000), fmt(decay)]
    if key == "reverb":
        amount, room = (numbers(where, value, key, 2, 0, 100) if "," in value
                        else (number(where, value, key, 0, 100), 100.0))
        return ["reverb", fmt(amount), "50", fmt(room)]
    if key == "sweep":
        if length_samples is None:
            fail(where, "sweep: only for tone and noise lines")
        start, end = pitch(where, value)
        if end is None:
            fail(where, "sweep: expected FROM/TO")
        return ["synth", f"{length_samples}s", "sine", "amod", f"{fmt(start)}/{fmt(end)}"]
    return None


def fmt(value):
    # Plain decimals: sox does not read exponents like 6.25e-05.
    text = f"{value:.9f}".rstrip("0").rstrip(".")
    return text if text not in ("", "-0") else "0"


class Part:
    """A tone or a noise burst at a time in seconds."""

    def __init__(self, where, kind, source, at, length, vol, fade, curve, effects):
        self.where, self.kind, self.source = where, kind, source
        self.at, self.length, self.vol = at, length, vol
        self.fade, self.curve, self.effects = fade, curve, effects


class Voice:
    def __init__(self, where, name, wave):
        self.where, self.name, self.wave = where, name, wave
        self.vol, self.attack, self.release, self.legato = 1.0, 0.01, 0.1, 1.0
        self.curve = "h"
        self.effects = []  # option words, turned into sox words once the rate is known
        self.events = []  # (start beat, beats, frequency, volume)
        self.next_beat = 0.0


class Recipe:
    def __init__(self, path):
        self.path = path
        self.rate = 44100
        self.length = None  # (value, "s" or "beats")
        self.tempo = 120.0
        self.peak = -3.0
        self.loop = None  # None, ("fold",) or ("crossfade", seconds)
        self.fade = None  # (in, out) seconds
        self.master = []  # (where, key, value)
        self.parts = []
        self.voices = {}
        self.voice_order = []
        self.set_once = {}


def split_options(where, words, allowed):
    """key=value words into a list of (key, value), in order; other words are returned apart."""
    options, rest = [], []
    for word in words:
        if "=" in word:
            key, value = word.split("=", 1)
            if key not in allowed:
                fail(where, f"unknown option '{key}'")
            options.append((key, value))
        else:
            rest.append(word)
    return options, rest


EFFECT_KEYS = ("lowpass", "highpass", "bandpass", "bass", "treble", "tremolo", "echo", "reverb")


def parse(path):
    recipe = Recipe(path)
    try:
        with open(path, encoding="utf-8") as f:
            lines = f.read().splitlines()
    except (OSError, UnicodeDecodeError) as e:
        raise RecipeError(f"{path}: cannot read: {e}")
    for number_, line in enumerate(lines, 1):
        where = f"{path}:{number_}"
        # A comment starts at a "#" that begins a word; the one in a sharp note (F#5) does not.
        words = re.split(r"(?:^|\s)#", line, maxsplit=1)[0].split()
        if not words:
            continue
        directive, args = words[0], words[1:]
        handler = DIRECTIVES.get(directive)
        if handler is None:
            fail(where, f"unknown directive '{directive}'")
        if directive in ONCE:
            if directive in recipe.set_once:
                fail(where, f"'{directive}' was already given on line {recipe.set_once[directive]}")
            recipe.set_once[directive] = number_
        handler(recipe, where, args)
    if not recipe.parts and not any(v.events for v in recipe.voices.values()):
        fail(path, "nothing to play: no tone, noise or notes")
    return recipe


def expect_args(where, directive, args, count):
    if len(args) != count:
        fail(where, f"'{directive}' takes {count} value{'s' if count != 1 else ''}, got {len(args)}")


def d_rate(recipe, where, args):
    expect_args(where, "rate", args, 1)
    rate = number(where, args[0], "rate", 8000, 48000)
    if rate not in RATES:
        fail(where, "rate: expected one of " + ", ".join(str(r) for r in RATES))
    recipe.rate = int(rate)


def d_length(recipe, where, args):
    if len(args) == 2 and args[1] in ("beats", "s"):
        unit = args[1]
    elif len(args) == 1:
        unit = "s"
    else:
        fail(where, "expected 'length SECONDS' or 'length N beats'")
    recipe.length = (number(where, args[0], "length", 0.001, 10000), unit)


def d_tempo(recipe, where, args):
    expect_args(where, "tempo", args, 1)
    recipe.tempo = number(where, args[0], "tempo", 20, 400)


def d_peak(recipe, where, args):
    expect_args(where, "peak", args, 1)
    recipe.peak = number(where, args[0], "peak", -30, -0.1)


def d_loop(recipe, where, args):
    if args == ["fold"]:
        recipe.loop = ("fold",)
    elif len(args) == 2 and args[0] == "crossfade":
        recipe.loop = ("crossfade", number(where, args[1], "crossfade", 0.001, 30))
    else:
        fail(where, "expected 'loop fold' or 'loop crossfade SECONDS'")


def d_fade(recipe, where, args):
    expect_args(where, "fade", args, 2)
    recipe.fade = (number(where, args[0], "fade in", 0, 600), number(where, args[1], "fade out", 0, 600))


def d_master(recipe, where, args):
    options, rest = split_options(where, args, EFFECT_KEYS)
    if rest or not options:
        fail(where, "'master' takes effects like reverb=30 lowpass=6000")
    recipe.master += [(where, k, v) for k, v in options]


def part_options(recipe, where, kind, source, args):
    options, rest = split_options(where, args, ("at", "len", "vol", "fade", "curve", "sweep") + EFFECT_KEYS)
    if rest:
        fail(where, f"unexpected '{rest[0]}' (options are key=value)")
    at, length, vol, fade, curve, effects = 0.0, None, 1.0, (0.0, 0.0), "h", []
    for key, value in options:
        if key == "at":
            at = number(where, value, key, 0, 600)
        elif key == "len":
            length = number(where, value, key, 0.001, 600)
        elif key == "vol":
            vol = number(where, value, key, 0, 1)
        elif key == "fade":
            fade = tuple(numbers(where, value, key, 2, 0, 600))
        elif key == "curve":
            if value not in CURVES:
                fail(where, "curve: expected one of " + ", ".join(CURVES))
            curve = CURVES[value]
        else:
            effects.append((key, value))
    if length is None:
        fail(where, f"'{kind}' needs len=SECONDS")
    if fade[0] + fade[1] > length + 1e-9:
        fail(where, "fade: the fades are longer than the part")
    recipe.parts.append(Part(where, kind, source, at, length, vol, fade, curve, effects))


def d_tone(recipe, where, args):
    if len(args) < 2 or "=" in args[0] or "=" in args[1]:
        fail(where, "expected 'tone WAVE FREQUENCY options...'")
    if args[0] not in WAVES:
        fail(where, f"unknown wave '{args[0]}' (expected one of {', '.join(WAVES)})")
    part_options(recipe, where, "tone", (args[0], pitch(where, args[1])), args[2:])


def d_noise(recipe, where, args):
    if not args or "=" in args[0]:
        fail(where, "expected 'noise COLOUR options...'")
    if args[0] not in NOISES:
        fail(where, f"unknown noise '{args[0]}' (expected one of {', '.join(NOISES)})")
    part_options(recipe, where, "noise", (NOISES[args[0]], None), args[1:])


def d_voice(recipe, where, args):
    if len(args) < 2 or "=" in args[0] or "=" in args[1]:
        fail(where, "expected 'voice NAME WAVE options...'")
    name, wave = args[0], args[1]
    if not re.match(r"^[A-Za-z][A-Za-z0-9_]*$", name):
        fail(where, f"'{name}' is not a voice name (letters, digits, _)")
    if name in recipe.voices:
        fail(where, f"voice '{name}' was already defined at {recipe.voices[name].where}")
    if wave not in WAVES:
        fail(where, f"unknown wave '{wave}' (expected one of {', '.join(WAVES)})")
    voice = Voice(where, name, wave)
    options, rest = split_options(where, args[2:], ("vol", "attack", "release", "legato", "curve") + EFFECT_KEYS)
    if rest:
        fail(where, f"unexpected '{rest[0]}' (options are key=value)")
    for key, value in options:
        if key == "vol":
            voice.vol = number(where, value, key, 0, 1)
        elif key == "attack":
            voice.attack = number(where, value, key, 0, 30)
        elif key == "release":
            voice.release = number(where, value, key, 0, 30)
        elif key == "legato":
            voice.legato = number(where, value, key, 0.05, 4)
        elif key == "curve":
            if value not in CURVES:
                fail(where, "curve: expected one of " + ", ".join(CURVES))
            voice.curve = CURVES[value]
        else:
            voice.effects.append((where, key, value))
    recipe.voices[name] = voice
    recipe.voice_order.append(name)


def d_notes(recipe, where, args):
    if not args or "=" in args[0]:
        fail(where, "expected 'notes VOICE [at=BEAT] [vol=V] NOTE...'")
    voice = recipe.voices.get(args[0])
    if voice is None:
        fail(where, f"no voice '{args[0]}' defined above")
    options, tokens = split_options(where, args[1:], ("at", "vol"))
    beat, vol = voice.next_beat, 1.0
    for key, value in options:
        if key == "at":
            beat = number(where, value, key, 0, 10000)
        else:
            vol = number(where, value, key, 0, 1)
    if not tokens:
        fail(where, "no notes")
    for token in tokens:
        pitch_text, beats, accent = token, 1.0, 1.0
        if "@" in pitch_text:
            pitch_text, accent_text = pitch_text.split("@", 1)
            accent = number(where, accent_text, f"volume of '{token}'", 0, 1)
        if ":" in pitch_text:
            pitch_text, beats_text = pitch_text.split(":", 1)
            beats = number(where, beats_text, f"length of '{token}'", 0.01, 1000)
        if pitch_text not in ("r", "-"):
            for one in pitch_text.split("+"):
                voice.events.append((beat, beats, note_hz(where, one), vol * accent))
        beat += beats
    voice.next_beat = beat


DIRECTIVES = {
    "rate": d_rate, "length": d_length, "tempo": d_tempo, "peak": d_peak, "loop": d_loop,
    "fade": d_fade, "master": d_master, "tone": d_tone, "noise": d_noise, "voice": d_voice,
    "notes": d_notes,
}
ONCE = ("rate", "length", "tempo", "peak", "loop", "fade")


# -------------------------------------------------------------------------------- rendering


def envelope(attack, length, release, curve):
    """sox fades for a sound of `length` samples. Fade-ins are always half-sine: steeper curves
    start with a jump that clicks. `curve` shapes the fade-out."""
    words = []
    if attack:
        words += ["fade", "h", f"{attack}s"]
    if release:
        words += ["fade", curve, "0s", f"{length}s", f"{release}s"]
    return words


class Renderer:
    def __init__(self, recipe, sox, workdir):
        self.recipe, self.sox, self.workdir = recipe, sox, workdir
        self.rate = recipe.rate
        self.files = 0

    def samples(self, seconds):
        return int(round(seconds * self.rate))

    def temp(self, stem):
        self.files += 1
        return os.path.join(self.workdir, f"{self.files:03d}-{stem}.wav")

    def run(self, args):
        # -R: sox's noise, pluck and dither draw on a random generator; repeatable mode seeds it
        # the same way every time, so a recipe always renders to the same bytes.
        command = [self.sox, "-R", "-V2"] + args
        result = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True, text=True)
        if result.returncode != 0:
            raise SoxError(f"sox failed ({result.returncode}): {result.stderr.strip()}")
        if "clipped" in result.stderr:
            raise SoxError("the mix clips inside sox; lower some vol= values")
        if result.stderr.strip():
            sys.stderr.write(result.stderr)

    def generate(self, out, effects):
        """sox -n with the canvas format, writing a float wav."""
        self.run(["-r", str(self.rate), "-c", "1", "-n", "-b", "32", "-e", "floating-point", out] + effects)

    def transform(self, inputs, out, effects, volumes=None):
        args = []
        if len(inputs) > 1:
            args.append("-m")
            for i, path in enumerate(inputs):
                args += ["-v", fmt(volumes[i] if volumes else 1.0), path]
        else:
            if volumes:
                args += ["-v", fmt(volumes[0])]
            args.append(inputs[0])
        self.run(args + ["-b", "32", "-e", "floating-point", out] + effects)

    def effect_words(self, where, key, value, length_samples=None):
        words = effect(where, key, value, length_samples, self.rate)
        if words is None:
            fail(where, f"unknown option '{key}'")
        return words

    def uses_tails(self):
        keys = [k for _, k, _ in self.recipe.master]
        keys += [k for v in self.recipe.voices.values() for _, k, _ in v.effects]
        keys += [k for p in self.recipe.parts for k, _ in p.effects]
        return any(k in ("reverb", "echo") for k in keys)

    def render(self, output, kind):
        r = self.recipe
        spb = 60.0 / r.tempo
        notes = []  # (voice, start, gate, release, hz, vol) in samples
        end = 0
        for name in r.voice_order:
            voice = r.voices[name]
            for beat, beats, hz, vol in voice.events:
                start = self.samples(beat * spb)
                gate = max(1, self.samples(beats * spb * voice.legato))
                release = self.samples(voice.release)
                notes.append((voice, start, gate, release, hz, vol))
                end = max(end, start + gate + release)
        for p in r.parts:
            end = max(end, self.samples(p.at) + self.samples(p.length))
        if r.length is None:
            length = end
        else:
            value, unit = r.length
            length = self.samples(value * spb if unit == "beats" else value)
            if length > self.samples(600):
                fail(r.path, "length: longer than 600 s")
        canvas = max(length, end)
        if r.loop or self.uses_tails():
            canvas += self.samples(TAIL_SECONDS)
        if r.loop and r.loop[0] == "crossfade":
            need = length + self.samples(r.loop[1])
            if end < need:
                fail(r.path, f"loop crossfade: the parts must sound until {need / self.rate:g} s "
                     f"(length + crossfade); they end at {end / self.rate:g} s")
            if self.samples(r.loop[1]) > length:
                fail(r.path, "loop crossfade: longer than the sound")

        stems = [self.render_part(p, canvas) for p in r.parts]
        for name in r.voice_order:
            voice = r.voices[name]
            own = [n for n in notes if n[0] is voice]
            if own:
                stems.append(self.render_voice(voice, own, canvas))

        master = []
        for where, key, value in r.master:
            master += self.effect_words(where, key, value)
        mix = self.temp("mix")
        self.transform(stems, mix, master)

        shaped = self.temp("shaped")
        if r.loop is None:
            self.transform([mix], shaped, ["trim", "0s", f"{length}s"])
        elif r.loop[0] == "fold":
            chunks = []
            for start in range(0, canvas, length):
                chunk = self.temp("chunk")
                self.transform([mix], chunk, ["trim", f"{start}s", f"{min(length, canvas - start)}s"])
                chunks.append(chunk)
            self.transform(chunks, shaped, [])
        else:
            cross = self.samples(r.loop[1])
            head, tail = self.temp("head"), self.temp("tail")
            # Equal-power fades: the start takes over from the sound that would follow the end.
            self.transform([mix], head, ["trim", "0s", f"{length}s", "fade", "q", f"{cross}s"])
            self.transform([mix], tail, ["trim", f"{length}s", f"{cross}s", "fade", "q", "0s",
                                         f"{cross}s", f"{cross}s"])
            self.transform([head, tail], shaped, [])

        final = []
        if r.fade:
            fade_in, fade_out = self.samples(r.fade[0]), self.samples(r.fade[1])
            if fade_in + fade_out > length:
                fail(r.path, "fade: the fades are longer than the sound")
            final += ["fade", "h", f"{fade_in}s", f"{length}s", f"{fade_out}s"]
        final += ["gain", "-n", fmt(r.peak)]
        if kind == "mp3":
            fmt_args = ["-t", "mp3", "-C", MP3_QUALITY]
        else:
            fmt_args = ["-t", "wav", "-b", "16", "-e", "signed-integer"]
        self.run([shaped] + fmt_args + [output] + final)

    def render_part(self, p, canvas):
        n = self.samples(p.length)
        at = self.samples(p.at)
        wave, (start, end) = p.source if p.kind == "tone" else (p.source[0], (None, None))
        synth = ["synth", f"{n}s", wave]
        if start is not None:
            synth.append(fmt(start) if end is None else f"{fmt(start)}/{fmt(end)}")
        # Scaled down first: filters after a full-scale synth would clip.
        words = synth + ["vol", fmt(p.vol * HEADROOM)]
        for key, value in p.effects:
            words += self.effect_words(p.where, key, value, n)
        words += envelope(self.samples(p.fade[0]), n, self.samples(p.fade[1]), p.curve)
        words += ["pad", f"{at}s", f"{max(0, canvas - at - n)}s"]
        out = self.temp(p.kind)
        self.generate(out, words)
        return out

    def render_voice(self, voice, notes, canvas):
        # Notes that overlap (chords, release tails) go to separate lanes; each lane is one sox
        # run of back-to-back effect chains, silence between notes.
        lanes = []  # [end sample, chain words]
        for _, start, gate, release, hz, vol in sorted(notes, key=lambda n: (n[1], n[4])):
            length = gate + release
            lane = next((ln for ln in lanes if ln[0] <= start), None)
            if lane is None:
                lane = [0, []]
                lanes.append(lane)
            if start > lane[0]:
                lane[1] += ["synth", f"{start - lane[0]}s", "sine", "0", "vol", "0", ":"]
            attack = min(self.samples(voice.attack), gate)
            lane[1] += (["synth", f"{length}s", voice.wave, fmt(hz)]
                        + envelope(attack, length, release, voice.curve)
                        + ["vol", fmt(vol * voice.vol * HEADROOM), ":"])
            lane[0] = start + length
        files = []
        for lane_end, words in lanes:
            if canvas > lane_end:
                words += ["synth", f"{canvas - lane_end}s", "sine", "0", "vol", "0", ":"]
            out = self.temp(f"{voice.name}-lane")
            self.generate(out, words[:-1])
            files.append(out)
        effects = []
        for where, key, value in voice.effects:
            effects += self.effect_words(where, key, value)
        out = self.temp(voice.name)
        self.transform(files, out, effects)
        return out


def main(argv):
    args = argv[1:]
    sox = "sox"
    if len(args) >= 2 and args[0] == "--sox":
        sox, args = args[1], args[2:]
    if len(args) != 2:
        print("usage: make_sound.py [--sox PATH] RECIPE OUTPUT(.mp3|.wav)", file=sys.stderr)
        return 2
    recipe_path, output = args
    kind = os.path.splitext(output)[1].lower().lstrip(".")
    if kind not in ("mp3", "wav"):
        print(f"make_sound: {output}: the output must end in .mp3 or .wav", file=sys.stderr)
        return 2
    out_dir = os.path.dirname(os.path.abspath(output))
    # Written next to the output and renamed into place, so a failed run never leaves a file
    # that looks up to date.
    partial = os.path.join(out_dir, f".{os.path.basename(output)}.part")
    try:
        recipe = parse(recipe_path)
        os.makedirs(out_dir, exist_ok=True)
        with tempfile.TemporaryDirectory(prefix="make_sound-") as workdir:
            Renderer(recipe, sox, workdir).render(partial, kind)
        os.replace(partial, output)
        return 0
    except RecipeError as e:
        message = str(e)
    except (SoxError, OSError) as e:
        message = f"{recipe_path}: {e}"
    print(f"make_sound: {message}", file=sys.stderr)
    if os.path.exists(partial):
        os.remove(partial)
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
