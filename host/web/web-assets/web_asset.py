#!/usr/bin/env python3
"""Makes one file of the web's asset tree from the runtime tree's (host/web/web-assets):

    web_asset.py picture --optipng P [--pngquant Q --check C] SOURCE OUTPUT
    web_asset.py sound --sox S [--recipe R --make-sound M] SOURCE OUTPUT

The desktop's pictures are encoded to decode fast (unfiltered rows, the fastest zlib level);
the page's come over the network, so they trade the other way. A picture is recompressed
without loss (optipng); its palette version (pngquant) is taken instead when it is smaller
and `picture_check` finds it drawing as the original does. A sound is encoded again for a
tablet's speaker: mono, 24 kHz (a speaker that size gives nothing above 12 kHz) at about
45 kbit/s, rendered from its recipe when there is one (so no second encoder delay is added).
The output is written under another name and renamed into place: a failed step leaves nothing
that looks finished.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

# pngquant's own quality floor, before picture_check's: below it the palette is not tried.
QUANT_QUALITY = "70-100"
QUANT_SPEED = "4"
SOUND_RATE = "24000"
SOUND_QUALITY = "-6.2"  # variable bit rate V6 (about 45 kbit/s mono here), algorithm quality 2


def run(args):
    return subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)


def picture(opts, work):
    lossless = os.path.join(work, "lossless.png")
    done = run([opts.optipng, "-quiet", "-o2", "-strip", "all", "-out", lossless, opts.source])
    if done.returncode != 0 or not os.path.exists(lossless):
        sys.exit("web_asset: optipng %s: %s" % (opts.source, done.stderr.strip()))
    chosen = lossless
    if opts.pngquant:
        palette = os.path.join(work, "palette.png")
        done = run([opts.pngquant, "--quality", QUANT_QUALITY, "--speed", QUANT_SPEED, "--strip",
                    "--output", palette, "--", opts.source])
        # 98 and 99: larger than the original, or below the quality floor; the lossless one stays.
        if done.returncode == 0 and os.path.getsize(palette) < os.path.getsize(lossless):
            if run([opts.check, opts.source, palette]).returncode == 0:
                chosen = palette
        elif done.returncode not in (0, 98, 99):
            sys.exit("web_asset: pngquant %s: %s" % (opts.source, done.stderr.strip()))
    return chosen


def sound(opts, work):
    wave = os.path.join(work, "sound.wav")
    if opts.recipe and os.path.exists(opts.recipe):
        done = run([sys.executable, opts.make_sound, "--sox", opts.sox, opts.recipe, wave])
    else:
        done = run([opts.sox, opts.source, wave])
    if done.returncode != 0:
        sys.exit("web_asset: %s: %s" % (opts.recipe or opts.source, done.stderr.strip()))
    encoded = os.path.join(work, "sound.mp3")
    done = run([opts.sox, wave, "-C", SOUND_QUALITY, encoded, "remix", "-", "rate", "-v", SOUND_RATE])
    if done.returncode != 0:
        sys.exit("web_asset: sox %s: %s" % (opts.source, done.stderr.strip()))
    return encoded


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("kind", choices=("picture", "sound"))
    parser.add_argument("source")
    parser.add_argument("output")
    parser.add_argument("--optipng")
    parser.add_argument("--pngquant")
    parser.add_argument("--check")
    parser.add_argument("--sox")
    parser.add_argument("--recipe")
    parser.add_argument("--make-sound")
    parser.add_argument("--staging", required=True, help="a folder on the output's file system")
    opts = parser.parse_args()
    os.makedirs(os.path.dirname(os.path.abspath(opts.output)), exist_ok=True)
    os.makedirs(opts.staging, exist_ok=True)
    work = tempfile.mkdtemp(prefix="web-asset-", dir=opts.staging)
    try:
        made = picture(opts, work) if opts.kind == "picture" else sound(opts, work)
        os.replace(made, opts.output)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
