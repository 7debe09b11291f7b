<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>ConfirmDialog</name>
    <message>
        <source>提示</source>
        <translation>Tip</translation>
    </message>
    <message>
        <source>确认进行该操作吗?</source>
        <translation>Are you sure to continue?</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>确认</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>DeskShow2</name>
    <message>
        <source>字幕</source>
        <translation>Subtitles</translation>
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
    <name>QObject</name>
    <message>
        <source>Speaker%1</source>
        <translation>Speaker%1</translation>
    </message>
</context>
<context>
    <name>QuitGroupChoise</name>
    <message>
        <source>End</source>
        <translation>End</translation>
    </message>
    <message>
        <source>Leave</source>
        <translation>Leave</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>结 束</source>
        <translation>End</translation>
    </message>
    <message>
        <source>离 开</source>
        <translation>Leave</translation>
    </message>
    <message>
        <source>取 消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>QuotaPromptDialog</name>
    <message>
        <source>账号剩余会议时长不足10分钟，请联系商务充值</source>
        <translation>Less than 10 minutes of meeting time left. Please recharge</translation>
    </message>
</context>
<context>
    <name>ToastInfoDialog</name>
    <message>
        <source>麦克风已开启</source>
        <translation>The microphone is turned on</translation>
    </message>
</context>
<context>
    <name>ToastInfoDialog3</name>
    <message>
        <source>最多可选择6个语种</source>
        <translation>Select up to 6 languages</translation>
    </message>
</context>
<context>
    <name>Translation</name>
    <message>
        <source>简体中文</source>
        <translation>English</translation>
    </message>
</context>
</TS>
