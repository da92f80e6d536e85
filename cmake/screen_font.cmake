# The VGA 8x16 font that veldor-sim's pictures and the web page draw the
# screen with: Debian's console-data package.
set(VELDOR_SCREEN_FONT /usr/share/consolefonts/default8x16.psf.gz)
