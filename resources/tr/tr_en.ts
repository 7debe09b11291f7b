<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>AccurateTransExampleDialog</name>
    <message>
        <source>原文</source>
        <translation>原文</translation>
    </message>
    <message>
        <source>译文</source>
        <translation>译文</translation>
    </message>
    <message>
        <source>快译</source>
        <translation>快译</translation>
    </message>
    <message>
        <source>原文规整</source>
        <translation>Original text regularization</translation>
    </message>
    <message>
        <source>结合行业</source>
        <translation>Incorporate industry</translation>
    </message>
    <message>
        <source>精译</source>
        <translation>精译</translation>
    </message>
    <message>
        <source>啊，我想您可以使用跟踪号来跟踪您的货物。</source>
        <translation>Ah, well I think, you can track your shipment using the tracking number.</translation>
    </message>
    <message>
        <source>Ah, well I think, you can track your shipment using the tracking number.</source>
        <translation>啊，我想您可以使用跟踪号来跟踪您的货物。</translation>
    </message>
    <message>
        <source>您可以使用单号来跟踪您的包裹。</source>
        <translation>You can track your shipment using the tracking number.</translation>
    </message>
    <message>
        <source>You can track your shipment using the tracking number.</source>
        <translation>您可以使用单号来跟踪您的包裹。</translation>
    </message>
</context>
<context>
    <name>AccurateTransInfoDialog</name>
    <message>
        <source>精译功能上线</source>
        <translation>Refined translation feature is now available</translation>
    </message>
    <message>
        <source>翻译质量更优秀</source>
        <translation>Higher translation quality</translation>
    </message>
    <message>
        <source>我知道了</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>精译功能为在实时快译直出的基础上，AI优化规整原文内容、去除语气词等，并提供母语级翻译的效果。可在右上角随时启用。</source>
        <translation>The refined translation feature, based on real-time quick translation, optimizes the original text content by Al, and provides native-level translation effects.</translation>
    </message>
</context>
<context>
    <name>AppDownloadDialog</name>
    <message>
        <source>应用更新</source>
        <translation>App update</translation>
    </message>
    <message>
        <source>正在下载，请稍后...</source>
        <translation>Downloading, please wait...</translation>
    </message>
    <message>
        <source>立即安装</source>
        <translation>Install now</translation>
    </message>
    <message>
        <source>重新下载</source>
        <translation>Retry</translation>
    </message>
    <message>
        <source>下载失败，无法创建download目录</source>
        <translation>Download failed, cannot create download directory</translation>
    </message>
    <message>
        <source>下载失败，无法获取版本号</source>
        <translation>Download failed, cannot get version number</translation>
    </message>
    <message>
        <source>下载失败，无法获取下载地址</source>
        <translation>Download failed, cannot get download url</translation>
    </message>
    <message>
        <source>下载失败，无法打开文件进行写入</source>
        <translation>Download failed, cannot open file for writing</translation>
    </message>
    <message>
        <source>下载完成</source>
        <translation>Download completed</translation>
    </message>
    <message>
        <source>下载超时，请检查网络连接</source>
        <translation>Download timeout, please check network connection</translation>
    </message>
    <message>
        <source>下载已停止</source>
        <translation>Download stopped</translation>
    </message>
    <message>
        <source>安装失败：安装文件不存在</source>
        <translation>Install failed, install file not exist</translation>
    </message>
    <message>
        <source>安装失败，启动安装程序失败</source>
        <translation>Install failed, start install failed</translation>
    </message>
    <message>
        <source>安装失败，安装过程中发生未知异常</source>
        <translation>Install failed, unknown exception during installation</translation>
    </message>
</context>
<context>
    <name>AppUpgradeDialog</name>
    <message>
        <source>应用更新</source>
        <translation>App update</translation>
    </message>
    <message>
        <source>发现新版本，是否更新？</source>
        <translation>A new version is available, do you want to update?</translation>
    </message>
    <message>
        <source>更新说明：</source>
        <translation>Update Notes:</translation>
    </message>
    <message>
        <source>本版本不再提醒</source>
        <translation>Do not remind again for this version</translation>
    </message>
    <message>
        <source>下载更新</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>应用更新提醒</source>
        <translation>Update reminder</translation>
    </message>
    <message>
        <source>我知道了</source>
        <translation>I know</translation>
    </message>
    <message>
        <source>您当前使用的软件版本过低，请更新后使用</source>
        <translation>Current version is too low, please update.</translation>
    </message>
</context>
<context>
    <name>AudioInputChoise</name>
    <message>
        <source>区分说话人</source>
        <translation>Show Speaker</translation>
    </message>
    <message>
        <source>选择输入声源</source>
        <translation>Select Input Audio Source</translation>
    </message>
    <message>
        <source>电脑声音</source>
        <translation>Computer Audio</translation>
    </message>
    <message>
        <source>麦克风声音</source>
        <translation>Microphone Audio</translation>
    </message>
    <message>
        <source>Please select one input source</source>
        <translation>Please select one input source</translation>
    </message>
    <message>
        <source>请至少选择一个声源</source>
        <translation>Please select one input source</translation>
    </message>
</context>
<context>
    <name>ClassFinishDialog</name>
    <message>
        <source>结束会议</source>
        <translation>End Meeting</translation>
    </message>
    <message>
        <source>结束后不可再次入会，已分享二维码及会议链接将失效。确认结束？</source>
        <translation>You cannot rejoin after the meeting ends, and the shared QR code and meeting link will become invalid. Confirm completion?</translation>
    </message>
    <message>
        <source>继续会议</source>
        <translation>Continue</translation>
    </message>
</context>
<context>
    <name>ClassFinishSaveDialog</name>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>请选择保存文件类型</source>
        <translation>Please select the file type to save</translation>
    </message>
    <message>
        <source>会议记录（Word）</source>
        <translation>Meeting Minutes (Word)</translation>
    </message>
    <message>
        <source>显示说话人：</source>
        <translation>Show Speaker:</translation>
    </message>
    <message>
        <source>记录内容：</source>
        <translation>Record Content:</translation>
    </message>
    <message>
        <source>会议录音（同时保存本地）</source>
        <translation>Meeting Recording
(Also saved locally)</translation>
    </message>
    <message>
        <source>邮箱</source>
        <translation>Email</translation>
    </message>
    <message>
        <source>请输入您的接收邮箱</source>
        <translation>Please enter your receiving email</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>确认</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>多语对照文件</source>
        <translation>Multilingual Comparison File</translation>
    </message>
    <message>
        <source>每语种各一份</source>
        <translation>One copy per language</translation>
    </message>
    <message>
        <source>至少勾选会议记录或会议录音中的1个</source>
        <translation>Check at least one item from the meeting minutes or
meeting recording.</translation>
    </message>
    <message>
        <source>邮箱地址不能为空</source>
        <translation>Email address cannot be blank.</translation>
    </message>
    <message>
        <source>邮箱地址格式错误</source>
        <translation>Email address is invalid.</translation>
    </message>
    <message>
        <source>保存中...</source>
        <translation>Saving...</translation>
    </message>
    <message>
        <source>录音保存失败</source>
        <translation>Failed to save the recording.</translation>
    </message>
</context>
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
    <name>DeskSettingDialog</name>
    <message>
        <source>设置桌面字幕</source>
        <translation>Set Desktop Subtitles</translation>
    </message>
    <message>
        <source>叠加字幕</source>
        <translation>Subtitle Overlay</translation>
    </message>
    <message>
        <source>适用于ppt演讲等场景，字幕叠加在ppt上方，可随意调节位置大小</source>
        <translation>Subtitles overlay on slides, adjustable position and size</translation>
    </message>
    <message>
        <source>样式设置</source>
        <translation>Style Settings</translation>
    </message>
    <message>
        <source>全屏字幕</source>
        <translation>Subtitle Fullscreen</translation>
    </message>
    <message>
        <source>适用于多语字幕投屏场景，字幕占满整个屏幕，不可调节位置大小</source>
        <translation>For multi-language display, full-screen fixed subtitles</translation>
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
        <source>麦克风声音</source>
        <translation>Microphone Audio</translation>
    </message>
</context>
<context>
    <name>DeskShow2BgSetting</name>
    <message>
        <source>背景样式：</source>
        <translation>Background:</translation>
    </message>
    <message>
        <source>透明度：</source>
        <translation>Opacity:</translation>
    </message>
</context>
<context>
    <name>DeskShow2Full</name>
    <message>
        <source>麦克风声音</source>
        <translation>Microphone Audio</translation>
    </message>
</context>
<context>
    <name>DeskShow2LangSetting</name>
    <message>
        <source>字幕语种：</source>
        <translation>Language:</translation>
    </message>
    <message>
        <source>添加语种</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>识别中字幕浅色显示</source>
        <translation>Identifying subtitles
displayed in light colors</translation>
    </message>
    <message>
        <source>字幕上方显示语种名</source>
        <translation>Show Language Above
Subtitle</translation>
    </message>
</context>
<context>
    <name>DeskShow2LayoutSetting</name>
    <message>
        <source>文字排版：</source>
        <translation>Text Layout:</translation>
    </message>
    <message>
        <source>横向</source>
        <translation>Horizontal</translation>
    </message>
    <message>
        <source>纵向</source>
        <translation>Vertical</translation>
    </message>
    <message>
        <source>左右</source>
        <translation>Side by Side</translation>
    </message>
    <message>
        <source>左右均分</source>
        <translation>Split Evenly</translation>
    </message>
    <message>
        <source>横向、纵向排版最多6个语种，左右排版最多8个语种，左右均分排版最多12个语种</source>
        <translation>Maximum 6 languages for horizontal/vertical layout, and up to 8 languages
for left-right layout, and up to 12 languages for left-right share layout</translation>
    </message>
</context>
<context>
    <name>DeskShow2LogoSetting</name>
    <message>
        <source>Logo设置：</source>
        <translation>Logo:</translation>
    </message>
    <message>
        <source>显示</source>
        <translation>显示</translation>
    </message>
    <message>
        <source>比例：</source>
        <translation>比例：</translation>
    </message>
    <message>
        <source>上传Logo</source>
        <translation>upload</translation>
    </message>
    <message>
        <source>支持扩展名：png/jpg/jpeg，</source>
        <translation>Supported formats: PNG/JPG/JPEG.</translation>
    </message>
    <message>
        <source>不显示</source>
        <translation>不显示</translation>
    </message>
    <message>
        <source>文件超过10M，请重新选择</source>
        <translation>The file is larger than 10 MB. Please choose another one.</translation>
    </message>
    <message>
        <source>图片尺寸过大，宽高不能超过4096px</source>
        <translation>The image is too large: at most 4096 px on each side.</translation>
    </message>
    <message>
        <source>仅支持png/jpg/jpeg格式的图片</source>
        <translation>Only PNG and JPEG images are supported.</translation>
    </message>
</context>
<context>
    <name>DeskShow2OtherSetting</name>
    <message>
        <source>收起更多设置</source>
        <translation>Hide More Settings</translation>
    </message>
    <message>
        <source>字幕大小：</source>
        <translation>Size:</translation>
    </message>
    <message>
        <source>宽：</source>
        <translation>Width:</translation>
    </message>
    <message>
        <source>高：</source>
        <translation>Height:</translation>
    </message>
    <message>
        <source>字幕整体大小，可设置成16：9、4：3比例尺寸，当前屏幕分辨率：</source>
        <translation>Overall subtitle size. Can be set to 16:9 or 4:3. Current screen resolution: </translation>
    </message>
    <message>
        <source>字幕位置：</source>
        <translation>Position:</translation>
    </message>
    <message>
        <source>X轴：</source>
        <translation>X-axis:</translation>
    </message>
    <message>
        <source>Y轴：</source>
        <translation>Y-axis:</translation>
    </message>
    <message>
        <source>字幕左上角在电脑屏幕中的位置</source>
        <translation>Position of Subtitle Top-Left on Screen</translation>
    </message>
    <message>
        <source>展开更多设置</source>
        <translation>Show More Settings</translation>
    </message>
</context>
<context>
    <name>DeskShow2SettingDialog</name>
    <message>
        <source>字幕样式设置</source>
        <translation>Subtitle Style Settings</translation>
    </message>
    <message>
        <source>恢复默认</source>
        <translation>Restore</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>确认</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Logo保存失败，已保留原Logo</source>
        <translation>The logo could not be saved; the previous logo is kept.</translation>
    </message>
</context>
<context>
    <name>DeskShow2SubtitleToggleSetting</name>
    <message>
        <source>字幕暂停设置：</source>
        <translation>Subtitle settings:</translation>
    </message>
</context>
<context>
    <name>DeskShow2TransShowSetting</name>
    <message>
        <source>快译译文：</source>
        <translation>Quick Translation:</translation>
    </message>
    <message>
        <source>在桌面字幕展示</source>
        <translation>Display on Desktop Subtitles</translation>
    </message>
    <message>
        <source>不在桌面展示</source>
        <translation>Do not display on desktop</translation>
    </message>
</context>
<context>
    <name>DetectLangsDialog</name>
    <message>
        <source>识别语种</source>
        <translation>Detect Languages</translation>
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
    <name>FontSizeDialog</name>
    <message>
        <source>设置字体大小</source>
        <translation>Set Font Size</translation>
    </message>
    <message>
        <source>标准</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>较大</source>
        <translation>Medium</translation>
    </message>
    <message>
        <source>最大</source>
        <translation>Max</translation>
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
    <name>LanguageChoise</name>
    <message>
        <source>搜索语种名称</source>
        <translation>Search Language Name</translation>
    </message>
    <message>
        <source>全部语言</source>
        <translation>All Languages</translation>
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
    <name>LanguageChoise2</name>
    <message>
        <source>搜索语种名称</source>
        <translation>Search Language Name</translation>
    </message>
    <message>
        <source>最近使用</source>
        <translation>Recently Used</translation>
    </message>
    <message>
        <source>全部语言</source>
        <translation>All Languages</translation>
    </message>
</context>
<context>
    <name>LanguageChoise3</name>
    <message>
        <source>搜索语种名称</source>
        <translation>Search Language Name</translation>
    </message>
    <message>
        <source>最近使用</source>
        <translation>Recently Used</translation>
    </message>
    <message>
        <source>全部语言</source>
        <translation>All Languages</translation>
    </message>
</context>
<context>
    <name>LanguagePopup</name>
    <message>
        <source>Select up to %1 languages</source>
        <translation>Select up to %1 languages</translation>
    </message>
    <message>
        <source>最多可选择%1个语种</source>
        <translation>Select up to %1 languages</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>MainWindow</source>
        <translation>MainWindow</translation>
    </message>
    <message>
        <source>用户名</source>
        <translation>Username</translation>
    </message>
    <message>
        <source>密码</source>
        <translation>password</translation>
    </message>
    <message>
        <source>操作界面语言：</source>
        <translation>Language:</translation>
    </message>
    <message>
        <source>登 录</source>
        <translation>Log In</translation>
    </message>
    <message>
        <source> 测试用 - 网页输入</source>
        <translation>test - url input</translation>
    </message>
    <message>
        <source>打开网页</source>
        <translation>openurl</translation>
    </message>
    <message>
        <source>   加载中...</source>
        <translation>   Loading...</translation>
    </message>
    <message>
        <source>精译</source>
        <translation>Refined</translation>
    </message>
    <message>
        <source>快译</source>
        <translation>Quick</translation>
    </message>
    <message>
        <source>请选择</source>
        <translation>Select</translation>
    </message>
    <message>
        <source>语音源（测试用）</source>
        <translation>Voice source (for testing)</translation>
    </message>
    <message>
        <source>静音</source>
        <translation>Silent</translation>
    </message>
    <message>
        <source>识别语种</source>
        <translation>Detect</translation>
    </message>
    <message>
        <source>翻译语种</source>
        <translation>Translate</translation>
    </message>
    <message>
        <source>桌面字幕</source>
        <translation>Subtitles</translation>
    </message>
    <message>
        <source>会议码</source>
        <translation>Share</translation>
    </message>
    <message>
        <source>字体大小</source>
        <translation>Font Size</translation>
    </message>
    <message>
        <source>清屏</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>全屏</source>
        <translation>Full Screen</translation>
    </message>
    <message>
        <source>高级设置</source>
        <translation>Setting</translation>
    </message>
    <message>
        <source>离 开</source>
        <translation>Leave</translation>
    </message>
</context>
<context>
    <name>MeetingCodeDialog</name>
    <message>
        <source>会议分享</source>
        <translation>Meeting Sharing</translation>
    </message>
    <message>
        <source>会议码：</source>
        <translation>Meeting Code:</translation>
    </message>
    <message>
        <source>网页分享地址：</source>
        <translation>Web sharing address:</translation>
    </message>
    <message>
        <source>手机扫码查看</source>
        <translation>Scan with mobile
phone to view</translation>
    </message>
    <message>
        <source>发言人：</source>
        <translation>Speaker:</translation>
    </message>
    <message>
        <source>密码：</source>
        <translation>密码：</translation>
    </message>
    <message>
        <source>展开</source>
        <translation>展开</translation>
    </message>
    <message>
        <source>收起</source>
        <translation>收起</translation>
    </message>
    <message>
        <source>复制成功</source>
        <translation>Copy Success</translation>
    </message>
</context>
<context>
    <name>MeetingCodeQRCodeDialog</name>
    <message>
        <source>手机扫码查看</source>
        <translation>Scan with mobile phone to view</translation>
    </message>
</context>
<context>
    <name>MeetingSettingDialog</name>
    <message>
        <source>高级设置</source>
        <translation>Advanced Settings</translation>
    </message>
    <message>
        <source>去设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>术语库</source>
        <translation>Term Library</translation>
    </message>
    <message>
        <source>语音热词</source>
        <translation>Voice Hot Words</translation>
    </message>
    <message>
        <source>原文优化</source>
        <translation>Original Text Optimization</translation>
    </message>
    <message>
        <source>敏感词</source>
        <translation>Sensitive Words</translation>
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
    <name>MeetingSettingItem</name>
    <message>
        <source>Please Select</source>
        <translation>Please Select</translation>
    </message>
    <message>
        <source>请选择</source>
        <translation>Please Select</translation>
    </message>
</context>
<context>
    <name>MeetingSettingItemChoise</name>
    <message>
        <source>搜索</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>Supports selecting up to %1 trending keywords.</source>
        <translation>Supports selecting up to %1 trending keywords.</translation>
    </message>
    <message>
        <source>热词支持选择%1条。</source>
        <translation>Supports selecting up to %1 trending keywords.</translation>
    </message>
    <message>
        <source>Same language pair can only be selected once.</source>
        <translation>Same language pair can only be selected once.</translation>
    </message>
    <message>
        <source>同一语种/语种方向，仅可选1个库。</source>
        <translation>Same language pair can only be selected once.</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Speaker%1</source>
        <translation>Speaker%1</translation>
    </message>
    <message>
        <source>解除静音</source>
        <translation>Unmute</translation>
    </message>
    <message>
        <source>静音</source>
        <translation>Silent</translation>
    </message>
    <message>
        <source>操作界面语言：</source>
        <translation>Language:</translation>
    </message>
    <message>
        <source>登 录</source>
        <translation>Log In</translation>
    </message>
    <message>
        <source>用户名</source>
        <translation>Username</translation>
    </message>
    <message>
        <source>密码</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>识别语种</source>
        <translation>Detect</translation>
    </message>
    <message>
        <source>翻译语种</source>
        <translation>Translate</translation>
    </message>
    <message>
        <source>桌面字幕</source>
        <translation>Subtitles</translation>
    </message>
    <message>
        <source>会议码</source>
        <translation>Share</translation>
    </message>
    <message>
        <source>字体大小</source>
        <translation>Font Size</translation>
    </message>
    <message>
        <source>全屏</source>
        <translation>Full Screen</translation>
    </message>
    <message>
        <source>离 开</source>
        <translation>Leave</translation>
    </message>
    <message>
        <source>高级设置</source>
        <translation>Setting</translation>
    </message>
    <message>
        <source>清屏</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>精译</source>
        <translation>Refined</translation>
    </message>
    <message>
        <source>快译</source>
        <translation>Quick</translation>
    </message>
    <message>
        <source>语音源（测试用）</source>
        <translation>Voice source (for testing)</translation>
    </message>
    <message>
        <source>测试用 - 网页输入</source>
        <translation>test - url input</translation>
    </message>
    <message>
        <source>打开网页</source>
        <translation>openurl</translation>
    </message>
    <message>
        <source>请选择</source>
        <translation>Select</translation>
    </message>
    <message>
        <source>Quessant会议同传</source>
        <translation>Varnolt</translation>
    </message>
    <message>
        <source>Quessant会议同传 - 桌面字幕</source>
        <translation>Varnolt - Desktop Subtitles</translation>
    </message>
    <message>
        <source>登录超时，请重新登录</source>
        <translation>Login timeout, Please log in again.</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>您已添加了该语种的字幕，请勿重复选择</source>
        <translation>You have set this language in a subtitle. 
Please do not select it again.</translation>
    </message>
    <message>
        <source>我知道了</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>   加载中...</source>
        <translation>   Loading...</translation>
    </message>
    <message>
        <source>结 束</source>
        <translation>End</translation>
    </message>
    <message>
        <source>The account is lock</source>
        <translation>The account is lock</translation>
    </message>
    <message>
        <source>User already logged in</source>
        <translation>User already logged in</translation>
    </message>
    <message>
        <source>xxxxx</source>
        <translation>xxxxx</translation>
    </message>
    <message>
        <source>The meeting is over</source>
        <translation>The meeting is over</translation>
    </message>
    <message>
        <source>The teacher has reached the ceiling in class</source>
        <translation>The teacher has reached the ceiling in class</translation>
    </message>
    <message>
        <source>Meetings exceed the maximum number of students</source>
        <translation>Meetings exceed the maximum number of students</translation>
    </message>
    <message>
        <source>Enter your password first</source>
        <translation>Enter your password first</translation>
    </message>
    <message>
        <source>Invalid username or password. Please enter again</source>
        <translation>Invalid username or password. Please enter again</translation>
    </message>
    <message>
        <source>Incorrect account or login password</source>
        <translation>Incorrect account or login password</translation>
    </message>
    <message>
        <source>Password must be composed of 8-16 digit uppercase or lowercase letters, characters or numbers</source>
        <translation>Password must be composed of 8-16 digit uppercase or lowercase letters, characters or numbers</translation>
    </message>
    <message>
        <source>please log in again.</source>
        <translation>please log in again.</translation>
    </message>
    <message>
        <source>User name empty</source>
        <translation>User name empty</translation>
    </message>
    <message>
        <source>User does not exist</source>
        <translation>User does not exist</translation>
    </message>
    <message>
        <source>用户名为空</source>
        <translation>The user name is empty</translation>
    </message>
    <message>
        <source>请先输入密码</source>
        <translation>Please enter the password first</translation>
    </message>
    <message>
        <source>用户已禁用，请联系管理员.</source>
        <translation>The user is disabled. Please contact administrator.</translation>
    </message>
    <message>
        <source>账号已在另一台设备登录</source>
        <translation>Already logged in on another device.</translation>
    </message>
    <message>
        <source>用户名或密码错误</source>
        <translation>Wrong user name or password</translation>
    </message>
    <message>
        <source>网络异常，请稍后再试</source>
        <translation>Network error. Please try later</translation>
    </message>
    <message>
        <source>强制退出</source>
        <translation>Forced Quit</translation>
    </message>
    <message>
        <source>语音采集已中断，请重新开始</source>
        <translation>Speech acquisition has been paused. Please restart.</translation>
    </message>
    <message>
        <source>重新开始</source>
        <translation>Restart</translation>
    </message>
    <message>
        <source>当前所有字幕中的历史记录将全部清空。
确认清屏吗?</source>
        <translation>The history of the meeting in all subtitles will be cleared. Are you sure you want to clear it now?</translation>
    </message>
    <message>
        <source> 清屏 </source>
        <translation>Clear Now</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>背景颜色</source>
        <translation>Background Color</translation>
    </message>
    <message>
        <source>字体</source>
        <translation>Font</translation>
    </message>
    <message>
        <source>还原</source>
        <translation>ESC</translation>
    </message>
    <message>
        <source>麦克风已开启</source>
        <translation>The microphone is turned on</translation>
    </message>
    <message>
        <source>麦克风已关闭</source>
        <translation>The microphone is turned off</translation>
    </message>
    <message>
        <source>邀请你成为会议发言人</source>
        <translation>invites you to be a speaker of the meeting</translation>
    </message>
    <message>
        <source>密码：</source>
        <translation>Password: </translation>
    </message>
    <message>
        <source>颜色</source>
        <translation>Text Color</translation>
    </message>
    <message>
        <source>字号</source>
        <translation>Font Size</translation>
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
<context>
    <name>UserInfoDialog</name>
    <message>
        <source>剩余时长</source>
        <translation>Remaining time</translation>
    </message>
    <message>
        <source>明细</source>
        <translation>Details</translation>
    </message>
    <message>
        <source>有效日期</source>
        <translation>Expiration date</translation>
    </message>
    <message>
        <source>版本信息</source>
        <translation>Version info</translation>
    </message>
    <message>
        <source>退出登录</source>
        <translation>Log out</translation>
    </message>
</context>
</TS>
