<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>Translation</name>
    <message>
        <source>简体中文</source>
        <translation>English</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Varnolt 同传</source>
        <translation>Varnolt Live Translation</translation>
    </message>
</context>
<context>
    <name>DeskShow2</name>
    <message>
        <source>字幕</source>
        <translation>Subtitles</translation>
    </message>
</context>
</TS>
